// Drawing and display, from the GPU's ports on: packet collection and set-up are counted too.
#include "bench/workload.h"
#include "support/gpu_packets.h"
#include "support/test_machine.h"

#include <random>

namespace {

using namespace packet;

constexpr u32 texturePage = page(512, 0, 0);
constexpr u32 palette = clut(512, 256);

// A 320 x 240 display, and a 4-bit texture of noise with one transparent colour in sixteen.
void setUpScene() {
    gp1({0x08000001, 0x03000000});
    setDrawingArea(0, 0, 320, 240);
    gp0({0xe1000000 | texturePage});

    std::minstd_rand random;
    Words load = {0xa0000000, xy(512, 0), xy(64, 256)};
    for (int i = 0; i < 32 * 256; ++i)
        load.push_back(random() ^ random() << 16);
    load.insert(load.end(), {0xa0000000, xy(512, 256), xy(16, 1), 0x7fff0000});
    for (int i = 1; i < 8; ++i)
        load.push_back(random() | 0x00010001);
    dmaBlock(load);
}

// Covers the screen with cells of this size, so that every pixel is drawn once.
template <Words (*cell)(s32 x, s32 y, s32 width, s32 height), s32 width, s32 height>
u64 cover(u32 repeats) {
    const TestMachine machine;
    setUpScene();
    Words list;
    for (s32 y = 0; y < 240; y += height) {
        for (s32 x = 0; x < 320; x += width) {
            const Words words = cell(x, y, width, height);
            list.insert(list.end(), words.begin(), words.end());
        }
    }
    for (u32 i = 0; i < repeats; ++i)
        dmaBlock(list);
    return u64{repeats} * 320 * 240;
}

// A quadrilateral is drawn as two triangles.
template <u32 command>
Words quad(s32 x, s32 y, s32 width, s32 height) {
    constexpr bool gouraud = command & 0x10, textured = command & 0x04;
    constexpr u32 colours[] = {0x2040f0, 0x30e050, 0xd06020, 0x909090};
    constexpr u32 above[] = {palette, texturePage, 0, 0};
    Words words;
    for (s32 corner = 0; corner < 4; ++corner) {
        const s32 across = corner % 2 * width, down = corner / 2 * height;
        if (gouraud || corner == 0)
            words.push_back(colours[corner]);
        words.push_back(xy(x + across, y + down));
        if (textured)
            words.push_back(uv(across, down, above[corner]));
    }
    words[0] |= command << 24;
    return words;
}

Words rawSprite(s32 x, s32 y, s32 width, s32 height) {
    return {0x65000000, xy(x, y), uv(x % 256, y, palette), xy(width, height)};
}

u64 showFrames(u32 repeats) {
    const TestMachine machine;
    setUpScene();
    dmaBlock(quad<0x38>(0, 0, 320, 240));
    for (u32 i = 0; i < repeats; ++i)
        GPU_vSinc();
    return u64{repeats} * 320 * 240;
}

// With a picture of no lines, so that the overlay is all that is drawn.
u64 showOverlay(u32 repeats) {
    const TestMachine machine;
    gp1({0x07000000, 0x03000000});
    displayFrameInfo = 1;
    for (u32 i = 0; i < repeats; ++i)
        GPU_vSinc();
    return repeats;
}

const AddWorkload flat({"gpu-flat", "large flat triangles, per pixel", 2.5,
                        cover<quad<0x28>, 160, 120>});
const AddWorkload gouraud({"gpu-gouraud", "large Gouraud triangles, per pixel", 12,
                           cover<quad<0x38>, 160, 120>});
const AddWorkload sprites({"gpu-sprites", "4-bit sprites, raw, per pixel", 15,
                           cover<rawSprite, 16, 16>});
const AddWorkload textured({"gpu-textured", "large Gouraud, 4-bit, modulated triangles, per pixel",
                            40, cover<quad<0x3c>, 160, 120>});
const AddWorkload small({"gpu-small", "the same at 16 x 16 pixels, per pixel", 0,
                         cover<quad<0x3c>, 16, 16>});
const AddWorkload display({"gpu-display", "display output, 320 wide, 15-bit, per pixel", 6,
                           showFrames});
const AddWorkload overlay({"gpu-overlay", "the frame-rate overlay, per frame", 0, showOverlay});

} // namespace
