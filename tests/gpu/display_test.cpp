/*
 * Checks that the 320 x 240 screen shows the right part of VRAM, in the right place and colours.
 * The fixture fills VRAM with noise; show() sets mode, start and line range through GP1 and runs a
 * vertical sync, and the result is compared with colourAt(), which works out each colour from
 * VRAM's bytes. The last tests call blitters, debug views and block routines directly. Settings
 * last from one show() to the next, so the order of steps matters.
 */
#include "gpu/block_routines.h"
#include "gpu/display.h"
#include "gpu/gpu_test.h"
#include "support/screen.h"

namespace {

class Display : public GpuTest {
protected:
    Display() {
        fillVramWithNoise();
        gp1({0x03000000});
    }

    // The screen's colour for the pixel so many columns along a picture's row that starts at x, y.
    static u16 colourAt(s32 x, s32 y, s32 column, bool rgb24 = false) {
        const auto byte = [&](s32 offset) -> u32 {
            // Addresses run on: a column past the right edge continues in the next row, and row
            // 512 is row 0 again.
            const u32 address = (y * 2048 + x * 2 + offset) % (1024 * 1024);
            return gpu::GPU_FrameBuffer[address / 2] >> address % 2 * 8 & 0xff;
        };
        if (rgb24) {
            return byte(3 * column) / 8 << 11 | byte(3 * column + 1) / 4 << 5 |
                   byte(3 * column + 2) / 8;
        }
        const u32 p = byte(2 * column) | byte(2 * column + 1) << 8;
        // Red moves to the top and bit 15 is dropped. Green's sixth bit, the lowest, stays 0, so
        // white, 0x7fff, becomes 0xffdf.
        return (p & 0x3e0) << 1 | (p & 0x7c00) >> 10 | (p & 0x1f) << 11;
    }

    static void show(u32 mode, s32 x, s32 y, u32 lines) {
        // The range starts below line 512, so that both of its fields need all their 10 bits.
        gp1({0x08000000 | mode, 0x05000000u | x | y << 10, 0x07000000 | 520 | (520 + lines) << 10});
        GPU_vSinc();
    }
};

TEST_F(Display, FitsEachWidthInBothDepths) {
    // column gives the source column shown in screen column j. Wider pictures lose columns evenly:
    // in mode 0x02, j * 8 / 5 takes 0, 1, 3, 4 and 6 of each eight.
    const struct {
        u32 mode;
        int (*column)(int j);
    } widths[] = {
        {0x00,
         [](int j) {
             // Five screen columns share four source columns, the second shown twice; j = 319
             // gives 4 * 63 + 3 = 255, the last of 256.
             return 4 * (j / 5) + std::array{0, 1, 1, 2, 3}[j % 5];
         }},
        {0x01, [](int j) { return j; }},
        {0x40, [](int j) { return 4 + 18 * (j / 16) + j % 16 + (j % 16 >= 8); }},
        {0x41, [](int j) { return 6 * (j / 5) + j % 5; }},
        {0x02, [](int j) { return j * 8 / 5; }},
        {0x03, [](int j) { return 2 * j; }},
    };
    for (const auto& [mode, column] : widths) {
        for (const bool rgb24 : {false, true}) {
            // From an odd column and row, and over both the right edge and the end of VRAM.
            show(mode | rgb24 << 4, 901, 401, 240);
            Picture expected;
            for (s32 i = 0; i < 320 * 240; ++i)
                expected.push_back(colourAt(901, 401 + i / 320, column(i % 320), rgb24));
            EXPECT_TRUE(screenPicture() == expected) << "mode " << mode << ", 24-bit " << rgb24;
        }
    }
}

TEST_F(Display, CentresOrCropsTheLines) {
    // The picture fills rows firstRow to endRow - 1: 224 lines leave (240 - 224) / 2 = 8 black
    // rows above, while 256 lose their first 8. Each case has another number of lines than the one
    // before, which clears the screen, so no old rows remain around the picture.
    const struct {
        u32 mode, lines;
        s32 firstRow, endRow, firstSource, sourceStep;
    } cases[] = {{0x01, 256, 0, 240, 8, 1},  {0x01, 224, 8, 232, 0, 1},   {0x09, 256, 0, 240, 8, 1},
                 {0x09, 200, 20, 220, 0, 1}, {0x01, 0, 0, 0, 0, 1},       {0x25, 300, 0, 240, 0, 2},
                 {0x25, 201, 19, 220, 0, 2}, {0x25, u32(-10), 0, 0, 0, 2}};
    for (const auto& [mode, lines, firstRow, endRow, firstSource, sourceStep] : cases) {
        show(mode, 0, 10, lines);
        for (s32 y = 0; y < 240; ++y) {
            const s32 source = 10 + firstSource + (y - firstRow) * sourceStep;
            ASSERT_EQ(screenPixel(7, y), y >= firstRow && y < endRow ? colourAt(0, source, 7) : 0)
                << "mode " << mode << ", " << lines << " lines, row " << y;
        }
    }
}

TEST_F(Display, ClearsTheScreenWhenTheWidthLinesOrDepthChange) {
    // The rows above and below a picture of 200 lines are left as they are, unless cleared.
    const struct {
        u32 mode, lines;
        bool clears;
    } steps[] = {{0x01, 200, true},  {0x01, 200, false}, {0x09, 200, false}, {0x19, 200, true},
                 {0x11, 200, false}, {0x11, 201, true},  {0x13, 201, true}};
    for (const auto& [mode, lines, clears] : steps) {
        // A picture of 200 lines begins at row 20, so only a clear can change this mark in row 0.
        gpu::screenRow(0)[5] = 0x1234;
        show(mode, 0, 0, lines);
        EXPECT_EQ(screenPixel(5, 0), clears ? 0 : 0x1234) << "mode " << mode << ", " << lines;
    }
}

TEST_F(Display, TheRowMaskFollowsTheUserAndTheHeight) {
    gp0({0x02ffffff, xy(0, 0), xy(320, 480)});
    const auto column = [] {
        Pixels pixels;
        for (s32 y = 0; y < 5; ++y)
            pixels.push_back(screenPixel(0, y));
        return pixels;
    };
    linesInterlace_user = 3;
    show(0x01, 0, 0, 240);
    EXPECT_EQ(column(), Pixels(5, 0));
    GPU_vSinc();
    // Mask 3 shows the rows where y & 3 is 0. They appear one frame late: the frame that brought
    // in the mask left them black.
    EXPECT_EQ(column(), (Pixels{0xffdf, 0, 0, 0, 0xffdf}));

    show(0x25, 0, 0, 240);
    EXPECT_EQ(gpu::linesInterlace, 1);
    GPU_vSinc();
    EXPECT_EQ(column(), Pixels(5, 0xffdf));
    show(0x01, 0, 0, 240);
    EXPECT_EQ(gpu::linesInterlace, 3);

    // An interlaced picture shows every second row from its start: all odd ones, here.
    show(0x25, 0, 0, 240);
    gp2x_video_RGB_clearscreen16();
    show(0x25, 0, 1, 240);
    EXPECT_TRUE(screenPicture() == Picture(320 * 240));
}

TEST_F(Display, BlittersTurnAndStretchThePicture) {
    using namespace gpu;
    const struct {
        // repeats says how many output rows each source column fills, digit by digit and then over
        // again: with "1121", rows 0 to 4 show columns 0, 1, 2, 2 and 3. low draws each source
        // line twice as thick, and is null where only tall is run.
        Blitter tall, low;
        std::string_view repeats;
    } cases[] = {
        {GPU_Blit_640_480_ROT90CW, nullptr, "1"},
        {GPU_Blit_512_480_ROT90CW_2X, GPU_Blit_512_240_ROT90CW_2X, "1121"},
        {GPU_Blit_384_480_ROT90CW_2X, GPU_Blit_384_240_ROT90CW_2X, "221"},
        {GPU_Blit_368_480_ROT90CW_2X, GPU_Blit_368_240_ROT90CW_2X, "22211222221122222112222"},
        {GPU_Blit_320_480_ROT90CW_2X, GPU_Blit_320_240_ROT90CW_2X, "2"},
        {GPU_Blit_256_480_ROT90CW_2X, GPU_Blit_256_240_ROT90CW_2X, "22422422"}};
    for (const auto& [tall, low, repeats] : cases) {
        std::vector<s32> columnOfRow;
        for (s32 column = 0; columnOfRow.size() < 640; ++column)
            columnOfRow.insert(columnOfRow.end(), repeats[column % repeats.size()] - '0', column);

        for (const bool rgb24 : {false, true}) {
            gp1({0x08000000u | rgb24 << 4});
            for (s32 thickness = 1; thickness <= (low ? 2 : 1); ++thickness) {
                Picture image(480 * 640), expected(480 * 640);
                (thickness == 1 ? tall : low)(&vram(3, 2), image.data(), 5);
                for (s32 y = 0; y < 640; ++y) {
                    // A clockwise turn puts the first source row at the right edge, 479, and later
                    // ones to its left. The rest must stay 0, so a stray write shows.
                    for (s32 i = 0; i < 5 * thickness; ++i)
                        expected[y * 480 + 479 - i] =
                            colourAt(3, 2 + i / thickness, columnOfRow[y], rgb24);
                }
                EXPECT_TRUE(image == expected) << repeats << " x " << thickness;
            }
        }
    }
}

TEST_F(Display, DebugViewsShowAndOutlineVram) {
    gpu::gpuDebugRect(1, 100, 50, 200, 60);
    gpu::gpuDebugRect(2, 200, 50, 100, 60);
    gpu::gpuDebugRect(2, 100, 50, 200, 513);
    Picture expected(320 * 240);
    for (s32 y = 23; y <= 28; ++y) {
        for (s32 x = 31; x <= 61; ++x)
            expected[y * 320 + x] = y == 23 || y == 28 || x == 31 || x == 61;
    }
    EXPECT_TRUE(screenPicture() == expected);

    // Scaled to the screen, x 1024 is column 320, which in memory is column 0 of the next row.
    gpu::gpuDebugRect(3, 1024, 0, 1024, 512);
    EXPECT_EQ(screenPixel(0, 2), 0);

    gpu::gpuDisplayVideoMem();
    EXPECT_EQ(screenPixel(9, 1), colourAt(28, 2, 0));
    EXPECT_EQ(screenPixel(318, 239), colourAt(1017, 509, 0));
    EXPECT_EQ(screenPixel(319, 239), 0x00ff);
    EXPECT_EQ(screenPixel(79, 112), 0xff00);
    EXPECT_EQ(screenPixel(0, 0), 0xffff);
}

TEST(BlockRoutines, FillAndConvert) {
    Picture buffer(640 * 480);
    gpu::ARM_ClearImage(&buffer[1], 2, 0x801f, 2, 2);
    buffer.back() = 0x7fff;
    // Converts 640 x 480 pixels in place, so the buffer must be that large; its last pixel shows
    // that the end is reached.
    gpu::convert_frame_buffer_bgr555_to_rgb555(buffer.data());
    EXPECT_EQ(Pixels(&buffer[0], &buffer[7]), (Pixels{0, 0xf800, 0xf800, 0, 0xf800, 0xf800, 0}));
    EXPECT_EQ(buffer.back(), 0xffdf);
}

} // namespace
