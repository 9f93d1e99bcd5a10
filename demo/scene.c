/*
 * Draws a turning, lit and textured ring, with two counters and a sky, into one of two buffers
 * while the other is shown. prepareScene loads the texture and computes the ring once, and has to
 * run before the first drawScene. For each frame drawScene clears the ordering table, has the GTE
 * project and light the vertices, links packets into the table, and sends the list to the GPU from
 * the farthest depth to the nearest.
 */
#include "scene.h"

#define GP0 PORT(u32, 0x1f801810)
#define GP1 PORT(u32, 0x1f801814)

// The GTE, by register number. The no-ops cover its delays.
#define SET_DATA(number, value) __asm__ volatile("mtc2 %0, $" #number : : "r"(value))
#define SET_CONTROL(number, value) __asm__ volatile("ctc2 %0, $" #number : : "r"(value))
#define GET_DATA(number, result) __asm__ volatile("mfc2 %0, $" #number "; nop" : "=r"(result))
#define RUN(command) __asm__ volatile("nop; nop; cop2 %0" : : "i"(command))

enum { rtps = 0x0180001, nclip = 0x1400006, nccs = 0x108041b, avsz4 = 0x168002e };

enum { one = 4096, turn = 256 }; // Fixed-point 1.0, and the angle of a full turn.
enum { segments = 16, sides = 8, ringRadius = 300, tubeRadius = 130, distance = 1400 };
enum { textureX = 512, paletteY = 64, depths = 256 };

typedef struct {
    u32 xy, z;
    u32 normalXy, normalZ;
    u32 screen, depth, colour; // This frame's.
} Vertex;

static Vertex ring[segments][sides];
static u32 orderingTable[depths];
// A frame takes at most 128 faces of 13 words, 20 glyphs of 15 dots at 4 words each, and a sky of
// 9 words: 2873 in all.
static u32 packets[4096];
static u32* nextPacket;

static u32 pair(int low, int high) {
    return (u16)low | (u32)high << 16;
}

// A rational approximation, good to two parts in a thousand.
static int sine(int angle) {
    const int half = turn / 2;
    // The mask folds the angle into half a turn. Angle 64 gives an arc of 4096 and a value of 2^28
    // / 65536 = 4096; angle 192 gives the same, negated.
    const int arc = (angle & (half - 1)) * (half - (angle & (half - 1)));
    const int value = one * 16 * arc / (5 * half * half - 4 * arc);
    return angle & half ? -value : value;
}

static int cosine(int angle) {
    return sine(angle + turn / 4);
}

static void uploadImage(int x, int y, int width, int height, const u32* pixels) {
    GP0 = 0xa0000000;
    GP0 = pair(x, y);
    GP0 = pair(width, height);
    GP1 = 0x04000002;
    // Pixels are 16 bits wide and go in blocks of 8 words, 16 pixels each, so width times height
    // has to be a multiple of 16.
    runDma(dmaGpu, pixels, pair(8, width * height / 16), 0x01000201);
}

void prepareScene(void) {
    static u32 texture[2 * sectorSize / 4];
    GP1 = 0;
    readDiscFile("TEXTURE.DAT", texture, 2);
    uploadImage(textureX, paletteY, 16, 1, texture);
    uploadImage(textureX, 0, 16, 64, texture + 8);

    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            const int around = i * turn / segments, tube = j * turn / sides;
            const int radius = ringRadius + tubeRadius * cosine(tube) / one;
            Vertex* v = &ring[i][j];
            v->xy = pair(radius * cosine(around) / one, radius * sine(around) / one);
            v->z = tubeRadius * sine(tube) / one;
            v->normalXy =
                pair(cosine(tube) * cosine(around) / one, cosine(tube) * sine(around) / one);
            v->normalZ = sine(tube);
        }
    }
}

// Links a packet of so many words into the ordering table. Greater depths are drawn first.
static u32* addPacket(u32 depth, u32 words) {
    u32* packet = nextPacket;
    nextPacket += 1 + words;
    // The new packet goes in front of those already at this depth, so within one depth the last
    // one added is drawn first.
    packet[0] = words << 24 | orderingTable[depth];
    orderingTable[depth] = (u32)packet & 0xffffff;
    return packet + 1;
}

static void aimCamera(const Scene* scene) {
    const int sy = sine(scene->frame), cy = cosine(scene->frame);
    const int sx = sine(scene->frame * 3 / 4 + 20), cx = cosine(scene->frame * 3 / 4 + 20);
    const int m[3][3] = {
        {cy, sy * sx / one, sy * cx / one}, {0, cx, -sx}, {-sy, cy * sx / one, cy * cx / one}};
    SET_CONTROL(0, pair(m[0][0], m[0][1]));
    SET_CONTROL(1, pair(m[0][2], m[1][0]));
    SET_CONTROL(2, pair(m[1][1], m[1][2]));
    SET_CONTROL(3, pair(m[2][0], m[2][1]));
    SET_CONTROL(4, m[2][2]);
    SET_CONTROL(7, distance);
    SET_CONTROL(24, scene->x << 16);
    SET_CONTROL(25, scene->y << 16);
    SET_CONTROL(26, 280);
    SET_CONTROL(30, one / 4 / 8); // Four depths, averaged and scaled to the ordering table.

    // One white light from the upper left, turned into the ring's own space, and some ambience.
    int light[3];
    // Multiplying by the transpose undoes the rotation, so the normals can stay as prepareScene
    // left them. The direction 1, 2, 2 over 3 has length one.
    for (int i = 0; i < 3; ++i)
        light[i] = -(m[0][i] + 2 * m[1][i] + 2 * m[2][i]) / 3;
    SET_CONTROL(8, pair(light[0], light[1]));
    SET_CONTROL(9, pair(light[2], 0));
    SET_CONTROL(13, one / 4);
    SET_CONTROL(14, one / 4);
    SET_CONTROL(15, one / 4);
    SET_CONTROL(16, pair(one, 0));
    SET_CONTROL(17, pair(0, one));
    SET_CONTROL(19, pair(one, 0));
    SET_DATA(6, 0x707070);
}

static void transform(Vertex* v) {
    SET_DATA(0, v->xy);
    SET_DATA(1, v->z);
    RUN(rtps);
    GET_DATA(14, v->screen);
    GET_DATA(19, v->depth);
    SET_DATA(0, v->normalXy);
    SET_DATA(1, v->normalZ);
    RUN(nccs);
    GET_DATA(22, v->colour);
}

static void addFace(int i, int j) {
    const Vertex* corners[4];
    // The remainders close the ring: face 15, 7 takes its last corner from ring[0][0].
    for (int k = 0; k < 4; ++k)
        corners[k] = &ring[(i + k % 2) % segments][(j + k / 2) % sides];

    int area;
    SET_DATA(12, corners[0]->screen);
    SET_DATA(13, corners[1]->screen);
    SET_DATA(14, corners[2]->screen);
    RUN(nclip);
    GET_DATA(24, area);
    if (area > 0)
        return; // It faces away.

    u32 depth;
    SET_DATA(16, corners[0]->depth);
    SET_DATA(17, corners[1]->depth);
    SET_DATA(18, corners[2]->depth);
    SET_DATA(19, corners[3]->depth);
    RUN(avsz4);
    GET_DATA(7, depth);

    u32* quad = addPacket(depth % depths, 12);
    for (int k = 0; k < 4; ++k) {
        quad[3 * k] = corners[k]->colour;
        quad[3 * k + 1] = corners[k]->screen;
        // The texture holds 4 x 4 cells of 16 texels, one for each face, and repeats after four
        // faces. For i = 5 and k = 1, the horizontal coordinate is 16 + 15 = 31.
        quad[3 * k + 2] = (i % 4 * 16 + k % 2 * 15) | (j % 4 * 16 + k / 2 * 15) << 8;
    }
    quad[0] |= 0x3c000000; // A shaded, textured quad.
    quad[2] |= (paletteY << 6 | textureX / 16) << 16;
    quad[5] |= textureX / 64 << 16;
}

// Glyphs of 3x5 dots: one octal digit for each row.
static const u16 digits[] = {075557, 026227, 071747, 071317, 055711,
                             074717, 074757, 071122, 075757, 075717};
static const u16 scoreLabel[] = {034216, 034443, 025552, 065655, 074647};
static const u16 frameLabel[] = {074644, 065655, 025755, 057755, 074647};

static void addGlyph(int x, int y, u32 glyph) {
    for (int dot = 0; dot < 15; ++dot) {
        // Bit 14 is the top left dot. Dot 7 is in column 1 of row 2, so it is drawn 2 pixels right
        // and 4 down.
        if (glyph & 040000 >> dot) {
            u32* tile = addPacket(0, 3);
            tile[0] = 0x60ffffff;
            tile[1] = pair(x + dot % 3 * 2, y + dot / 3 * 2);
            tile[2] = pair(2, 2);
        }
    }
}

static void addCounter(int x, const u16* label, u32 value) {
    // The label runs from the left and the digits from the right, lowest first, with leading
    // zeros. Beyond 99999 only the last five digits show.
    for (int i = 0; i < 5; ++i, value /= 10) {
        addGlyph(x + 8 * i, 222, label[i]);
        addGlyph(x + 80 - 8 * i, 222, digits[value % 10]);
    }
}

static void addSky(void) {
    u32* quad = addPacket(depths - 1, 8);
    for (int k = 0; k < 4; ++k) {
        quad[2 * k] = k < 2 ? 0x38280800 : 0x38904010;
        quad[2 * k + 1] = pair(k % 2 * 320, k / 2 * 240);
    }
}

void drawScene(const Scene* scene) {
    static int top; // Of the buffer that is drawn into.

    GP1 = 0x05000000 | top << 10;
    GP1 = 0x06c60260; // Horizontal and vertical range,
    GP1 = 0x07040010;
    GP1 = 0x08000001; // 320x240,
    GP1 = 0x03000000; // display on.
    // From here on top is the hidden buffer. The drawing area and offset below follow it, so
    // packets can count y from 0.
    top ^= 256;
    GP0 = 0xe1000000;
    GP0 = 0xe2000000;
    GP0 = 0xe3000000 | top << 10;
    GP0 = 0xe4000000 | (top + 239) << 10 | 319;
    GP0 = 0xe5000000 | top << 11;
    GP0 = 0xe6000000;

    // Links each entry to the one before it and so drops the last frame's packets; it has to
    // precede every addPacket. Their memory can be reused, as the earlier runDma waited for its
    // transfer to end.
    runDma(dmaOrderingTable, &orderingTable[depths - 1], depths, 0x11000002);
    nextPacket = packets;

    aimCamera(scene);
    // All vertices come first, because a face also reads corners from the next segment and side.
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j)
            transform(&ring[i][j]);
    }
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j)
            addFace(i, j);
    }
    addCounter(10, scoreLabel, scene->score);
    addCounter(224, frameLabel, scene->frame);
    // Added last, so that it is drawn before any face that shares the farthest depth.
    addSky();

    GP1 = 0x04000002;
    runDma(dmaGpu, &orderingTable[depths - 1], 0, 0x01000401);
}
