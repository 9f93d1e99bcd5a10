// Draws a scene with every kind of primitive through the GPU's ports, shows it, and leaves the
// screen in a folder, at twice its size: molvane-gpu-scene FOLDER
#include "support/gpu_packets.h"
#include "support/screen.h"
#include "support/test_machine.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace packet;

constexpr u32 command(u32 byte, u32 colour) {
    return byte << 24 | colour;
}

constexpr u32 rgb(u32 red, u32 green, u32 blue) {
    return red | green << 8 | blue << 16;
}

// A pixel of VRAM from three 5-bit channels.
constexpr u16 pixel(u32 red, u32 green, u32 blue, bool flagged = false) {
    return static_cast<u16>(red | green << 5 | blue << 10 | (flagged ? 0x8000 : 0));
}

// Loads a rectangle of pixels, given row by row, through the data port.
void load(s32 x, s32 y, s32 width, const std::vector<u16>& pixels) {
    const auto height = static_cast<s32>(pixels.size()) / width;
    gp0({0xa0000000, xy(x, y), xy(width, height)});
    for (std::size_t i = 0; i < pixels.size(); i += 2)
        gp0({pixels[i] | u32{i + 1 < pixels.size() ? pixels[i + 1] : u16{0}} << 16});
}

// Textures of 32 x 32 texels: rings in 4 bits, stripes in 8 bits, a chequer board in 15 bits.
constexpr u32 page4 = page(512, 0, 0), page8 = page(576, 0, 1), page15 = page(640, 0, 2);
constexpr u32 clut4 = clut(512, 256), clut8 = clut(512, 257);

void loadTextures() {
    std::vector<u16> rings, stripes, chequers, colours16, colours256;
    for (int v = 0; v < 32; ++v) {
        for (int u = 0; u < 32; u += 4) {
            u16 four = 0;
            for (int i = 0; i < 4; ++i) {
                const int du = u + i - 16, dv = v - 16;
                const int ring = du * du + dv * dv < 256 ? (du * du + dv * dv) / 16 % 15 + 1 : 0;
                four |= ring << 4 * i;
            }
            rings.push_back(four);
        }
        for (int u = 0; u < 32; u += 2)
            stripes.push_back(((u + v) * 8 & 255) | ((u + 1 + v) * 8 & 255) << 8);
        for (int u = 0; u < 32; ++u) {
            const bool light = (u / 8 + v / 8) % 2;
            chequers.push_back(light ? pixel(31, u, v) : pixel(0, 8, 31 - u, u >= 16));
        }
    }
    colours16.push_back(0); // The transparent colour.
    for (u32 i = 1; i < 16; ++i)
        colours16.push_back(pixel(31 - 2 * i, 2 * i, i % 3 * 15));
    for (u32 i = 0; i < 256; ++i)
        colours256.push_back(pixel(i / 8, 31 - i / 8, i % 32));
    load(512, 0, 8, rings);
    load(576, 0, 16, stripes);
    load(640, 0, 32, chequers);
    load(512, 256, 16, colours16);
    load(512, 257, 256, colours256);
}

// A quadrilateral from its top left corner, with a colour and texture coordinates at each corner
// where the command has them. The CLUT and the page ride on the first two corners' coordinates.
Words quad(u32 byte, s32 x, s32 y, s32 size, const u32 (&colours)[4], u32 clutWord = 0,
           u32 pageWord = 0) {
    const bool gouraud = byte & 0x10, textured = byte & 0x04;
    Words words;
    for (int corner = 0; corner < 4; ++corner) {
        const s32 across = corner % 2, down = corner / 2;
        if (corner == 0 || gouraud)
            words.push_back(command(corner == 0 ? byte : 0, colours[corner]));
        words.push_back(xy(x + across * size, y + down * size));
        if (textured)
            words.push_back(
                uv(across * 31, down * 31, std::array{clutWord, pageWord, 0u, 0u}[corner]));
    }
    return words;
}

constexpr u32 cell = 53; // Six cells across the screen, four down.
constexpr u32 red = rgb(255, 40, 40), green = rgb(40, 230, 60), blue = rgb(40, 80, 255);
constexpr u32 neutral = rgb(128, 128, 128), yellow = rgb(250, 220, 40);
constexpr u32 rainbow[] = {red, green, blue, yellow};

void drawScene() {
    gp1({0x08000001, 0x03000000, 0x05000000, 0x07000000 | 16 | 256 << 10});
    setDrawingArea(0, 0, 320, 240);
    setDrawingOffset(0, 0);

    // A background of bands for the semi-transparent shapes to show through, and a frame.
    gp0({0x02102010, xy(0, 0), xy(320, 240)});
    for (s32 x = 0; x < 320; x += 32)
        gp0({0x02000000 | rgb(x / 2 + 40, 60, 200 - x / 2), xy(x, 0), xy(16, 240)});

    // Polygons: flat, semi-transparent, quads, Gouraud, and textured in each depth.
    const s32 top = 6;
    gp0({0xe1000000 | page(0, 0, 0, 0)});
    gp0({command(0x20, red), xy(4, top), xy(48, top + 10), xy(14, top + 48)});
    gp0({command(0x22, yellow), xy(cell + 4, top), xy(cell + 48, top + 24),
         xy(cell + 4, top + 48)});
    gp0(quad(0x28, 2 * cell + 4, top, 44, {green, 0, 0, 0}));
    gp0({command(0x30, red), xy(3 * cell + 4, top + 48), blue, xy(3 * cell + 26, top), green,
         xy(3 * cell + 48, top + 48)});
    gp0(quad(0x38, 4 * cell + 4, top, 44, rainbow));
    gp0({0xe1000000 | page(0, 0, 0, 1)}); // Additive blending for the next untextured shapes.
    gp0(quad(0x3a, 5 * cell + 4, top, 44, {red, green, blue, rgb(0, 0, 0)}));

    const s32 second = top + cell + 4;
    gp0({command(0x24, neutral), xy(4, second), uv(0, 0, clut4), xy(48, second), uv(31, 0, page4),
         xy(4, second + 48), uv(0, 31)});
    gp0({command(0x25, 0), xy(cell + 48, second), uv(31, 0, clut4), xy(cell + 48, second + 48),
         uv(31, 31, page4), xy(cell + 4, second + 48), uv(0, 31)});
    gp0(quad(0x2c, 2 * cell + 4, second, 44, {rgb(200, 200, 100)}, clut8, page8));
    gp0(quad(0x2e, 3 * cell + 4, second, 44, {neutral}, 0, page(640, 0, 2, 0)));
    gp0({command(0x34, rgb(255, 60, 60)), xy(4 * cell + 4, second), uv(0, 0, clut8), neutral,
         xy(4 * cell + 48, second + 24), uv(31, 16, page8), rgb(60, 60, 255),
         xy(4 * cell + 4, second + 48), uv(0, 31)});
    gp0(quad(0x3c, 5 * cell + 4, second, 44, rainbow, 0, page15));

    // Lines: flat, semi-transparent, a polyline star, Gouraud, and Gouraud polylines.
    const s32 third = second + cell + 4;
    gp0({0xe1000000 | page(0, 0, 0, 0)});
    for (s32 i = 0; i < 8; ++i)
        gp0({command(0x40, yellow), xy(4, third + 6 * i), xy(48, third + 3 * i)});
    for (s32 i = 0; i < 8; ++i)
        gp0({command(0x42, rgb(255, 255, 255)), xy(cell + 4 + 6 * i, third),
             xy(cell + 48 - 2 * i, third + 48)});
    gp0({command(0x48, green), xy(2 * cell + 26, third), xy(2 * cell + 40, third + 48),
         xy(2 * cell + 4, third + 18), xy(2 * cell + 48, third + 18), xy(2 * cell + 12, third + 48),
         xy(2 * cell + 26, third), 0x55555555});
    for (s32 i = 0; i < 12; ++i)
        gp0({command(0x50, red), xy(3 * cell + 4, third + 4 * i), blue,
             xy(3 * cell + 48, third + 48 - 4 * i)});
    Words zigzag = {command(0x58, red)};
    for (s32 i = 0; i <= 8; ++i) {
        if (i > 0)
            zigzag.push_back(rainbow[i % 4]);
        zigzag.push_back(xy(4 * cell + 4 + 5 * i, third + (i % 2 ? 44 : 4)));
    }
    zigzag.push_back(0x50005000);
    gp0(zigzag);
    gp0({0xe1000000 | page(0, 0, 0, 2)}); // Subtracting.
    gp0({command(0x5a, rgb(255, 0, 0)), xy(5 * cell + 4, third + 24), rgb(0, 255, 0),
         xy(5 * cell + 26, third), rgb(0, 0, 255), xy(5 * cell + 48, third + 24),
         rgb(255, 255, 255), xy(5 * cell + 26, third + 48), rgb(255, 0, 0),
         xy(5 * cell + 4, third + 24), 0x55555555});

    // Rectangles: flat, semi-transparent, the fixed sizes, and sprites in each depth.
    const s32 fourth = third + cell + 4;
    gp0({0xe1000000 | page(0, 0, 0, 3)}); // Adding a quarter.
    gp0({command(0x60, blue), xy(4, fourth), xy(44, 20)});
    gp0({command(0x62, yellow), xy(16, fourth + 12), xy(32, 30)});
    for (s32 i = 0; i < 10; ++i)
        gp0({command(0x68, rgb(255, 255, 255)), xy(cell + 4 + 4 * i, fourth + 2 + 4 * (i % 3))});
    gp0({command(0x70, red), xy(cell + 4, fourth + 18)});
    gp0({command(0x78, green), xy(cell + 16, fourth + 18)});
    gp0({command(0x7a, blue), xy(cell + 26, fourth + 26)});

    gp0({0xe1000000 | page4});
    gp0({command(0x64, neutral), xy(2 * cell + 4, fourth), uv(0, 0, clut4), xy(32, 32)});
    gp0({command(0x7d, 0), xy(2 * cell + 28, fourth + 30), uv(8, 8, clut4)});
    gp0({0xe1000000 | page8});
    gp0({command(0x74, rgb(255, 128, 128)), xy(3 * cell + 4, fourth), uv(0, 0, clut8)});
    gp0({command(0x7c, neutral), xy(3 * cell + 16, fourth + 12), uv(0, 0, clut8)});
    gp0({0xe1000000 | page15});
    gp0({command(0x6c, neutral), xy(3 * cell + 40, fourth + 40), uv(0, 0)});
    // A window of 8 x 8 texels repeats across the sprite.
    gp0({0xe2000000 | 1 | 1 << 5, command(0x65, 0), xy(4 * cell + 4, fourth), uv(0, 0), xy(44, 20),
         0xe2000000});

    // Mask bits: a sprite drawn with the mask bit set, then a rectangle that must leave it alone.
    gp0({0xe6000001, command(0x7d, 0), xy(4 * cell + 4, fourth + 26), uv(0, 0, clut4), 0xe6000002,
         command(0x60, rgb(255, 255, 255)), xy(4 * cell + 2, fourth + 24), xy(44, 24), 0xe6000000});

    // A VRAM move copies the first cell over the last.
    gp0({0x80000000, xy(0, top), xy(5 * cell + 4, fourth), xy(48, 48)});
}

// Each screen pixel as four.
Picture doubled(const Picture& picture) {
    Picture large;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
            large.push_back(picture[y / 2 * 320 + x / 2]);
    }
    return large;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = std::filesystem::absolute(argc > 1 ? argv[1] : ".");
    const TestMachine machine;
    loadTextures();
    drawScene();
    GPU_vSinc();
    savePng(folder + "/scene.png", doubled(screenPicture()), 640);
    std::printf("The scene is in %s/scene.png\n", folder.c_str());
}
