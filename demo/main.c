// The demo: the pad steers a turning ring, and cross sounds a chime and scores a point, which is
// kept on the memory card.
#include "scene.h"

enum { up = 0x10, right = 0x20, down = 0x40, left = 0x80, cross = 0x4000 };

static volatile u8 pads[2][34];
static volatile u32 frames;

static void onVerticalBlank(void) {
    ++frames;
}

static int steer(int position, u32 less, u32 more, int limit) {
    if (less && position > 0)
        return position - 2;
    if (more && position < limit)
        return position + 2;
    return position;
}

void start(void) {
    Scene scene = {0, loadScore(), 160, 112};
    prepareScene();

    EnableEvent(OpenEvent(0xf2000003, 2, 0x1000, onVerticalBlank));
    InitPAD(pads[0], sizeof pads[0], pads[1], sizeof pads[1]);
    StartPAD();

    for (u32 before = 0;;) {
        while (frames == scene.frame) {
        }
        scene.frame = frames;

        const u32 held = ~(pads[0][2] | pads[0][3] << 8);
        scene.x = steer(scene.x, held & left, held & right, 320);
        scene.y = steer(scene.y, held & up, held & down, 240);
        if (held & ~before & cross) {
            chime(scene.score);
            saveScore(++scene.score);
        }
        before = held;

        drawScene(&scene);
    }
}
