#include "gpu/gpu_test.h"
#include "gpu/pixel_model.h"

namespace {

constexpr u32 white = 0xffffff;
constexpr u32 endOfPolyline = 0x55555555;

constexpr u32 command(u32 byte, u32 colour = white) {
    return byte << 24 | colour;
}

class Primitives : public GpuTest {
protected:
    // A 15-bit page in which each texel tells where it is.
    static constexpr u32 chartPage = page(512, 256, 2);
    static constexpr u16 chart(u32 u, u32 v) { return 0x4000 | (v & 63) << 8 | (u & 255); }

    static void loadChart() {
        for (s32 v = 0; v < 256; ++v) {
            for (s32 u = 0; u < 256; ++u)
                vram(512 + u, 256 + v) = chart(u, v);
        }
    }
};

TEST_F(Primitives, CoverTheirPixels) {
    const struct {
        Words words;
        const char* shape;
        s32 offsetX = 0, offsetY = 0;
    } cases[] = {
        {{command(0x20), xy(0, 0), xy(4, 0), xy(0, 4)}, "####/###/##/#"},
        {{command(0x21), xy(0, 4), xy(0, 0) | 0xf000f000, xy(4, 0)}, "####/###/##/#"},
        {{command(0x20), xy(0, 0), xy(4, 4), xy(0, 8)}, "/#/##/###/####/###/##/#"},
        {{command(0x20), xy(0, 0), xy(4, 0), xy(9, 0)}, ""},
        // Three vertices on one line. The long edge bounds the rows on the right, so a pixel shows
        // only where its rounded x runs ahead of the short edge's: below the middle vertex of the
        // first, whose long edge steps by 0.5 and short one by just under; never in the second,
        // where the two steps are the other way round.
        {{command(0x20), xy(0, 0), xy(1, 2), xy(4, 8)}, "///.#//..#//...#"},
        {{command(0x20), xy(0, 0), xy(1, 2), xy(3, 6)}, ""},
        {{command(0x20), xy(0, 0), xy(1023, 0), xy(0, 1)}, "################"},
        {{command(0x20), xy(0, 0), xy(1024, 0), xy(0, 1)}, ""},
        // A polygon's coordinates have 12 bits, and their range is tested before the offset.
        {{command(0x20), xy(0, 0), xy(0x804, 0), xy(0, 4)}, ""},
        {{command(0x20), xy(-10, 0), xy(1023, 0), xy(-10, 1)}, "################", 10},
        {{command(0x20), xy(-1030, 0), xy(20, 0), xy(-1030, 1)}, "", 10},
        {{command(0x28), xy(1, 0), xy(4, 0), xy(1, 2), xy(4, 2)}, ".###/.###"},
        {{command(0x38), xy(1, 0), white, xy(4, 0), white, xy(1, 2), white, xy(4, 2)}, ".###/.###"},

        {{command(0x40), xy(4, 0), xy(0, 0)}, "####"},
        {{command(0x40), xy(2, 1), xy(2, 1)}, "/..#"},
        {{command(0x40), xy(0, 2), xy(3, 1)}, "/.##/#"},
        {{command(0x40), xy(0, 0), xy(3, 3)}, "#/.#/..#"},
        {{command(0x40), xy(-4, -1), xy(4, 3)}, "/##/..##"},
        {{command(0x40), xy(-1, -4), xy(3, 4)}, ".#/.#/..#/..#"},
        {{command(0x40), xy(0, 0), xy(1024, 0)}, ""},
        {{command(0x40), xy(0, 0), xy(0x1004, 0)}, ""},
        // A line's range is tested after the offset.
        {{command(0x40), xy(1014, 0), xy(-10, 0)}, "", 10},
        {{command(0x40), xy(-1034, 3), xy(5, 3)}, "///###############", 10},
        {{command(0x4c), xy(0, 0), xy(0, 4), xy(4, 0), endOfPolyline}, "#...#/#..#/#.#/##"},
        // Only a word with 5 in both bits 12-15 and bits 28-31 ends a polyline. Segments to a
        // vertex far out of range are left out, and the polyline goes on.
        {{command(0x48), xy(0, 0), xy(0, 4), 0xd0005000, xy(4, 0), xy(4, 3), endOfPolyline},
         "#...#/#...#/#...#/#"},
        {{command(0x58), xy(0, 0), white, xy(0, 4), 0x5000d0ff, xy(4, 0), 0x50005000},
         "#...#/#..#/#.#/##"},

        {{command(0x60), 0x07ff07ff, xy(3, 3)}, "##/##"},
        {{command(0x60), xy(5, 5), xy(-3, 3)}, ""},
        {{command(0x60), xy(5, 5), xy(3, -3)}, ""},
        {{command(0x60), xy(0, 0), xy(0x4000, 1)}, "################"},
        {{command(0x60), xy(0, 0), xy(1, 0x4000)}, "#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#"},
        {{command(0x68), xy(1, 1)}, "/.#"},
        {{command(0x70), xy(-5, -6)}, "###/###"},
        {{command(0x78), xy(-12, -15)}, "####"},
    };
    for (const auto& [words, expected, offsetX, offsetY] : cases) {
        clearVram();
        setDrawingOffset(offsetX, offsetY);
        gp0(words);
        EXPECT_EQ(shape(), expected) << "case " << testing::PrintToString(words);
    }
}

TEST_F(Primitives, ObeyOffsetAreaRowMaskAndSkip) {
    const Words triangle = {command(0x20), xy(0, 0), xy(40, 0), xy(0, 40)};
    const Words rectangle = {command(0x60), xy(0, 0), xy(40, 40)};
    Words lines;
    for (s32 y = 0; y < 12; ++y)
        lines.insert(lines.end(), {command(0x40), xy(0, y), xy(40, y)});

    for (const Words& words : {triangle, rectangle, lines}) {
        const auto draw = [&] {
            clearVram();
            gp0(words);
            return shape();
        };
        setDrawingArea(1, 1, 5, 5);
        setDrawingOffset(-3, -2);
        EXPECT_EQ(draw(), "/.####/.####/.####/.####");
        setDrawingOffset(3, 2);
        EXPECT_EQ(draw(), "//...##/...##/...##");
        setDrawingOffset(0, 0);
        gpu::linesInterlace = 1;
        EXPECT_EQ(draw(), "//.####//.####");
        gpu::linesInterlace = 3;
        EXPECT_EQ(draw(), "////.####");
        gpu::linesInterlace = 0;
        gpu::isSkip = true;
        EXPECT_EQ(draw(), "");

        // An area that reaches below VRAM neither wraps nor loses the last row.
        setDrawingArea(0, 0, 1024, 1024);
        setDrawingOffset(0, 510);
        EXPECT_EQ(draw(), "");
        EXPECT_EQ(vram(0, 511), 0x7fff);
    }
}

// A guest can ask for more than the GPU draws in minutes, in one transfer. Once a frame has drawn
// 16 Mi pixels, the rest of its drawing is left out.
TEST_F(Primitives, AFrameDrawsWhatTheGpuCouldInHalfASecond) {
    constexpr u32 budget = 16 << 20, wholeVram = 1024 * 512;
    const Words fullFill = {0x02ffffff, xy(0, 0), xy(1024, 512)};
    // Fills that count so many pixels against the frame.
    const auto spend = [&](u32 pixels) {
        for (; pixels >= wholeVram; pixels -= wholeVram)
            gp0(fullFill);
        if (pixels >= 1024)
            gp0({0x02ffffff, xy(0, 0), xy(1024, pixels / 1024)});
        if (pixels % 1024)
            gp0({0x02ffffff, xy(0, 0), xy(pixels % 1024, 1)});
    };
    const Words dot = {command(0x68), xy(5, 5)};
    const struct {
        Words words;
        u32 pixels;
    } lasts[] = {{fullFill, wholeVram},
                 {{command(0x20), xy(0, 0), xy(4, 0), xy(0, 4)}, 16},
                 {{command(0x60), xy(0, 0), xy(4, 4)}, 16},
                 {{command(0x40), xy(0, 0), xy(0, 0)}, 1}};
    for (const auto& [last, pixels] : lasts) {
        GPU_vSinc();
        spend(budget - pixels);
        clearVram();
        gp0(last);
        EXPECT_NE(shape(), "") << "up to the budget, " << testing::PrintToString(last);
        clearVram();
        gp0(dot);
        EXPECT_EQ(shape(), "") << "past the budget, after " << testing::PrintToString(last);
        GPU_vSinc();
        gp0(last);
        EXPECT_NE(shape(), "") << "in the next frame";
    }

    // A game start begins a frame of its own.
    spend(budget);
    GPU_init();
    clearVram();
    gp0(dot);
    EXPECT_EQ(shape(), "/////.....#");
}

TEST_F(Primitives, TheMaskSettingsAreTwoSwitches) {
    // Bit 0 sets the mask bit of every pixel drawn, bit 1 leaves pixels that have it alone.
    const std::pair<u32, Pixels> settings[] = {{0xe6000000, {0x7fff, 0x7fff}},
                                               {0xe6000001, {0xffff, 0xffff}},
                                               {0xe6000002, {0x8001, 0x7fff}},
                                               {0xe6000003, {0x8001, 0xffff}}};
    for (const auto& [setting, drawn] : settings) {
        vram(0, 0) = 0x8001;
        vram(1, 0) = 0x0001;
        gp0({setting, command(0x60), xy(0, 0), xy(2, 1)});
        EXPECT_EQ(row(0, 0, 2), drawn) << std::hex << setting;
    }
}

TEST_F(Primitives, GouraudLinesRunFromColourToColour) {
    gp0({command(0x50, 0x000000), xy(0, 0), 0x0000ff, xy(4, 0)});
    EXPECT_EQ(row(0, 0, 5), (Pixels{0, 7, 15, 23, 0}));
    gp0({command(0x50, 0x00ff00), xy(2, 1), 0x000000, xy(-2, 1)});
    EXPECT_EQ(row(0, 1, 3), (Pixels{15 << 5, 23 << 5, 0}));
    // A line without length is one pixel, in the colour of its first vertex.
    gp0({command(0x50, 0x0000ff), xy(6, 3), 0x00ff00, xy(6, 3)});
    EXPECT_EQ(vram(6, 3), 31);

    // The second segment starts in the second colour, whose top byte is no command.
    // It takes the second colour in place of the first, not as well.
    gp0({command(0x58, 0x0000ff), xy(0, 2), 0x02ff0000, xy(2, 2), 0, xy(4, 2), endOfPolyline});
    EXPECT_EQ(row(0, 2, 4), (Pixels{31, 15 | 15 << 10, 31 << 10, 15 << 10}));
}

TEST_F(Primitives, BlendByTheirPagesModeAndHonourTheMask) {
    const struct {
        u32 mode;
        u16 back, result;
    } cases[] = {{0, 0x0000, 0x3def}, {1, 0x0421, 0x7fff}, {2, 0x7fff, 0}, {3, 0x7c00, 0x7ce7}};
    // A white texel that asks to be blended.
    vram(512, 256) = 0xffff;
    for (const auto& [mode, back, result] : cases) {
        // A textured polygon blends by the page it carries, the others by the page last latched.
        const u32 own = page(512, 256, 2, mode), other = page(512, 256, 2, 3 - mode);
        const u32 grey = 0x808080;
        const std::pair<u32, Words> shapes[] = {
            {own, {command(0x22), xy(0, 0), xy(4, 0), xy(0, 4)}},
            {own, {command(0x32), xy(0, 0), white, xy(4, 0), white, xy(0, 4)}},
            {own, {command(0x42), xy(0, 0), xy(4, 0)}},
            {own, {command(0x52), xy(0, 0), white, xy(4, 0)}},
            {own, {command(0x72), xy(0, 0)}},
            {other,
             {command(0x26, grey), xy(0, 0), uv(0, 0), xy(4, 0), uv(0, 0, own), xy(0, 4),
              uv(0, 0)}},
            {other,
             {command(0x3f), xy(0, 0), uv(0, 0), 0, xy(4, 0), uv(0, 0, own), 0, xy(0, 4), uv(0, 0),
              0, xy(4, 4), uv(0, 0)}},
            {own, {command(0x76, grey), xy(0, 0), uv(0, 0)}}};
        for (const auto& [drawingPage, words] : shapes) {
            vram(0, 0) = back;
            vram(1, 0) = 0x8123;
            gp0({0xe1000000 | drawingPage, 0xe6000003});
            gp0(words);
            EXPECT_EQ(row(0, 0, 2), (Pixels{u16(result | 0x8000), 0x8123}))
                << std::hex << words[0] << ", mode " << mode;
        }
    }
}

TEST_F(Primitives, TakeTexelsFromTheirPageAndClut) {
    vram(320, 256) = 0x4321;
    vram(321, 256) = 0x0765;
    for (u16 i = 0; i < 256; ++i)
        vram(32 + i, 500) = 0x1000 + i;
    const Pixels byDepth[] = {
        {0x1001, 0x1002}, {0x1021, 0x1043}, {0x4321, 0x0765}, {0x4321, 0x0765}};

    for (u32 depth = 0; depth < 4; ++depth) {
        const u32 first = uv(0, 0, clut(32, 500)), second = uv(8, 0, page(320, 256, depth));
        const u32 neutral = 0x808080;
        const Words primitives[] = {
            {command(0x25, 0), xy(0, 0), first, xy(8, 0), second, xy(0, 8), uv(0, 8)},
            {command(0x34, neutral), xy(0, 0), first, neutral, xy(8, 0), second, neutral, xy(0, 8),
             uv(0, 8)},
            // A sprite takes the page that the last polygon has left.
            {command(0x74, neutral), xy(0, 0), first}};
        for (const Words& words : primitives) {
            vram(0, 0) = vram(1, 0) = 0;
            gp0(words);
            EXPECT_EQ(row(0, 0, 2), byDepth[depth]) << "depth " << depth;
        }
        EXPECT_EQ(GPU_GP1 & 0x7ff, 0x15 | depth << 7);
    }
}

TEST_F(Primitives, ReadTheirTexelsThroughTheWindowAtEveryDepth) {
    for (s32 y = 256; y < 512; ++y) {
        for (s32 x = 320; x < 576; ++x)
            vram(x, y) = static_cast<u16>(random() | 1);
    }
    for (u16 i = 0; i < 256; ++i)
        vram(32 + i, 500) = 0x1000 + i;
    // Texel u of row v of the page, counted in texels of its depth.
    const auto texel = [](u32 depth, u32 u, u32 v) -> u16 {
        const u16* texels = &vram(320, 256 + v);
        if (depth == 0)
            return vram(32 + (texels[u / 4] >> u % 4 * 4 & 15), 500);
        if (depth == 1)
            return vram(32 + (texels[u / 2] >> u % 2 * 8 & 255), 500);
        return texels[u] & 0x7fff;
    };

    // 16 texels across at 32 (the offset 40 loses the mask's bits), 8 down at 24.
    gp0({0xe2000000 | 2 | 1 << 5 | 5 << 10 | 3 << 15});
    for (u32 depth = 0; depth < 3; ++depth) {
        const u32 first = uv(0, 0, clut(32, 500)), second = uv(32, 0, page(320, 256, depth));
        // A quad with a texel to each pixel, and a sprite that takes its page.
        gp0({command(0x2d), xy(0, 0), first, xy(32, 0), second, xy(0, 32), uv(0, 32), xy(32, 32),
             uv(32, 32), command(0x65), xy(40, 0), first, xy(32, 32)});
        for (s32 y = 0; y < 32; ++y) {
            Pixels expected(32);
            for (s32 x = 0; x < 32; ++x)
                expected[x] = texel(depth, 32 + (x & 15), 24 + (y & 7));
            EXPECT_EQ(row(0, y, 32), expected) << "quad, depth " << depth << ", row " << y;
            EXPECT_EQ(row(40, y, 32), expected) << "sprite, depth " << depth << ", row " << y;
        }
    }
}

TEST_F(Primitives, SpritesWrapInsideTheTextureWindow) {
    loadChart();
    gp0({0xe1000000 | chartPage, command(0x7d), xy(-3, -5), uv(250, 249)});
    EXPECT_EQ(row(2, 0, 2), (Pixels{chart(255, 254), chart(0, 254)}));
    EXPECT_EQ(vram(0, 2), chart(253, 0));

    // 16 texels wide at 16, as the offset 24 loses the mask's bits; 8 high at 40.
    gp0({0xe2000000 | 2 | 1 << 5 | 3 << 10 | 5 << 15, command(0x65), xy(0, 0), uv(31, 15),
         xy(2, 2)});
    EXPECT_EQ(row(0, 0, 2), (Pixels{chart(31, 47), chart(16, 47)}));
    EXPECT_EQ(vram(0, 1), chart(31, 40));

    gp0({0xe2000000, command(0x6c, 0x0000ff), xy(0, 0), uv(5, 0)});
    EXPECT_EQ(vram(0, 0), 5 * 31 / 16);

    // The rows that the interlace leaves out still move down the texture.
    for (const s32 leftOut : {1, 3}) {
        gpu::linesInterlace = leftOut;
        gp0({command(0x02, 0), xy(0, 16), xy(16, 32), command(0x7d), xy(0, 21), uv(10, 20)});
        for (s32 k = 0; k < 16; ++k) {
            Pixels expected(16);
            for (s32 j = 0; ((21 + k) & leftOut) == 0 && j < 16; ++j)
                expected[j] = chart(10 + j, 20 + k);
            EXPECT_EQ(row(0, 21 + k, 16), expected) << "row " << k << ", interlace " << leftOut;
        }
    }
}

TEST_F(Primitives, AWindowRepeatsByTheLowestSetBitOfItsMaskField) {
    for (s32 v = 0; v < 256; ++v) {
        for (s32 u = 0; u < 256; ++u)
            vram(512 + u, 256 + v) = static_cast<u16>(random() | 1);
    }
    for (u32 field = 0; field < 32; ++field) {
        const u32 mask = field == 0 ? 255 : (8u << std::countr_zero(field)) - 1;
        // The offsets' field runs the other way, so that each mask meets other offset bits.
        const u32 offset = (31 - field) * 8 & ~mask;
        gp0({0xe1000000 | chartPage, 0xe2000000 | field * 0x21 | (31 - field) * 0x8400});
        // A row, and a column below it.
        gp0({command(0x65), xy(0, 0), uv(0, 0), xy(256, 1), command(0x65), xy(0, 1), uv(0, 0),
             xy(1, 256)});
        for (u32 i = 0; i < 256; ++i) {
            ASSERT_EQ(vram(i, 0), vram(512 + offset + (i & mask), 256 + offset) & 0x7fff)
                << "field " << field << ", column " << i;
            ASSERT_EQ(vram(0, 1 + i), vram(512 + offset, 256 + offset + (i & mask)) & 0x7fff)
                << "field " << field << ", row " << i;
        }
    }
}

TEST_F(Primitives, TexturedQuadsMapCornerToCorner) {
    loadChart();
    const u32 corners[][2] = {{xy(0, 0), uv(16, 8)},
                              {xy(8, 0), uv(24, 8, chartPage)},
                              {xy(0, 8), uv(16, 16)},
                              {xy(8, 8), uv(24, 16)}};
    for (const u32 byte : {0x2d, 0x3c}) {
        gp0({command(0x02, 0), xy(0, 0), xy(16, 16), command(byte, 0x808080)});
        for (int i = 0; i < 4; ++i) {
            if (byte == 0x3c && i > 0)
                gp0({0x808080});
            gp0({corners[i][0], corners[i][1]});
        }
        for (s32 i = 0; i < 64; ++i)
            ASSERT_EQ(vram(i % 8, i / 8), chart(16 + i % 8, 8 + i / 8)) << i;
    }
}

// Triangles by the book: each row is worked out on its own, with real divisions.
class Triangles : public Primitives {
protected:
    enum Value { x, y, u, v, r, g, b, valueCount };
    using Vertex = std::array<s32, valueCount>;

    static u32 quotient(s64 n, s64 d) {
        if (std::abs(d) <= 1)
            return static_cast<u32>(n * d);
        int shift = 15;
        s64 magnitude = std::abs(d);
        for (; magnitude >= 65536; magnitude /= 2)
            ++shift;
        return static_cast<u32>(n * ((s64{1} << 31) / magnitude) * (d < 0 ? -1 : 1) >> shift);
    }

    static u32 onEdge(const Vertex& top, const Vertex& bottom, int value, s32 line) {
        const u32 step = quotient(bottom[value] - top[value], bottom[y] - top[y]);
        return top[value] * 65536u + 0x8000 + step * (line - top[y]);
    }

    static Pixels triangleRow(std::array<Vertex, 3> corners, u32 byte, s32 line) {
        std::ranges::stable_sort(corners, {},
                                 [](const Vertex& p) { return std::pair(p[y], p[x]); });
        const auto& [top, middle, bottom] = corners;
        Pixels pixels(area.x2 + 2);
        if (line < std::max(top[y], area.y1) || line >= std::min(bottom[y], area.y2))
            return pixels;

        const auto cross = [&](int value) {
            return (corners[2][value] - corners[1][value]) * (corners[2][y] - corners[0][y]) -
                   (corners[2][value] - corners[0][value]) * (corners[2][y] - corners[1][y]);
        };
        std::pair left = line < middle[y] ? std::pair(top, middle) : std::pair(middle, bottom);
        std::pair right(top, bottom);
        if (cross(x) < 0)
            std::swap(left, right);
        const s32 edge = s32(onEdge(left.first, left.second, x, line)) >> 16;
        const s32 first = std::max(edge, area.x1);
        const s32 end = std::min(s32(onEdge(right.first, right.second, x, line)) >> 16, area.x2);

        u32 start[valueCount];
        s32 step[valueCount];
        for (int value = u; value < valueCount; ++value) {
            step[value] = quotient(cross(value), cross(x));
            start[value] =
                onEdge(left.first, left.second, value, line) + u32(step[value]) * (first - edge);
        }
        const u32 lightStep = (u32(step[r] >> 13 & 0x7ff) << 21) + (step[r] < 0 ? 0x200000 : 0) +
                              (step[g] >> 3 & ~0x3ff) + (step[g] < 0 ? 0x400 : 0) +
                              (step[b] >> 14) + (step[b] < 0);
        for (s32 i = 0; first + i < end; ++i) {
            const auto coordinate = [&](int value) {
                return ((start[value] >> 9) + i * (step[value] >> 9)) >> 7;
            };
            model::Channels colour =
                model::lightOf(model::lightWord(start[r], start[g], start[b]) + i * lightStep);
            if (byte & 0x04)
                colour =
                    model::modulate(model::channelsOf(chart(coordinate(u), coordinate(v))), colour);
            pixels[first + i] = model::pixelOf(colour) | 0x8000;
        }
        return pixels;
    }

    // A quadrilateral is the triangle of its first three corners, then that of the fourth, second
    // and third. Rows that the interlace leaves out are not drawn, but their edges move on.
    static Pixels modelRow(const std::vector<Vertex>& corners, u32 byte, s32 line, s32 leftOut) {
        Pixels pixels = triangleRow({corners[0], corners[1], corners[2]}, byte, line);
        if (corners.size() == 4) {
            const Pixels second = triangleRow({corners[3], corners[1], corners[2]}, byte, line);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = second[i] ? second[i] : pixels[i];
        }
        if (line & leftOut)
            std::ranges::fill(pixels, 0);
        return pixels;
    }

    static constexpr gpu::Area area = {5, 3, 60, 40};
};

TEST_F(Triangles, MatchThePlainModel) {
    loadChart();
    setDrawingArea(area.x1, area.y1, area.x2, area.y2);
    setDrawingOffset(30, 20);
    gp0({0xe6000001});

    for (int trial = 0; trial < 1600; ++trial) {
        const u32 byte = std::array{0x20, 0x24, 0x30, 0x34, 0x28, 0x2c, 0x38, 0x3c}[trial % 8];
        const s32 reach = std::array{3, 50, 1023}[trial % 3];
        const s32 leftOut = std::array{0, 0, 1, 3}[below(4)];
        gpu::linesInterlace = leftOut;
        std::vector<Vertex> corners(byte & 0x08 ? 4 : 3);
        Words words = {command(0x02, 0), xy(0, 0), xy(64, 48)};
        for (Vertex& p : corners) {
            for (s32& value : p)
                value = below(256);
            p[x] = between(-reach, reach);
            p[y] = between(-reach, reach);
            if (&p == &corners[0] || (byte & 0x10))
                words.push_back(command(byte, p[r] | p[g] << 8 | p[b] << 16));
            else
                std::copy_n(&corners[0][r], 3, &p[r]);
            words.push_back(xy(p[x], p[y]));
            if (byte & 0x04)
                words.push_back(uv(p[u], p[v], chartPage));
            p[x] += 30;
            p[y] += 20;
        }
        dmaBlock(words);
        for (s32 line = 0; line < area.y2 + 2; ++line) {
            ASSERT_EQ(row(0, line, area.x2 + 2), modelRow(corners, byte, line, leftOut))
                << "trial " << trial << ", row " << line << ", interlace " << leftOut;
        }
    }
}

} // namespace
