/*
 * Drives the MDEC as a guest would and compares its pixels with models computed here. A command
 * goes to the data register, DMA channel 0 hands over the address of tables or codes, and channel
 * 1 produces pixels when it is started. Codes are read from guest memory at that later moment, so
 * they must stay in place between start and take, and successive takes go on through the same
 * stream. The tables outlive a reset, so the fixture loads them anew for each test. The
 * floating-point model is met within a tolerance, the fixed-point ones exactly.
 */
#include "cdrom/cdrom_test.h"
#include "cdrom/macroblock.h"
#include "cdrom/mdec.h"
#include "common/config.h"
#include "support/movie.h"

#include <cmath>
#include <numbers>

namespace {

constexpr u32 tables = 0x80020000;
constexpr u32 input = 0x80030000;
constexpr u32 output = 0x80100000;
// The two decode commands differ in bit 27, which selects 15-bit pixels.
constexpr u32 decode15 = 0x38000000;
constexpr u32 decode24 = 0x30000000;
constexpr u16 endCode = 0xfe00;

using Codes = std::vector<u16>;

// A macroblock's 24-bit pixels in floating point, straight from the transform's definition.
Bytes idealPixels(Codes::const_iterator& next, const Bytes& steps) {
    // Blocks 0 and 1 are the colours, 2 to 5 the quarters of luminance. The colours use the second
    // half of the steps.
    double planes[6][64] = {};
    for (int block = 0; block < 6; ++block) {
        const u8* const step = &steps[block < 2 ? 64 : 0];
        // In a block's first code the upper six bits are the scale, not a run. It applies to every
        // term but the first.
        const int scale = *next >> 10;
        // The upper six bits of later codes say how many positions to skip: from k = 0, a run of 2
        // leads to k = 3.
        for (int k = 0; *next != endCode; k += (*++next >> 10) + 1) {
            const double value = signExtend(*next, 10) * step[k] * (k == 0 ? 1 : scale / 8.0);
            for (int pixel = 0; pixel < 64; ++pixel)
                planes[block][pixel] += value * dctBasis(k, pixel);
        }
        // Steps past the end code. After six blocks the caller's iterator stands at the next
        // macroblock.
        ++next;
    }
    Bytes pixels;
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; ++x) {
            // Row 9, x 3 lies in block 4 at index 11. Its colour comes from index 33, which four
            // pixels share.
            const double y = planes[2 + row / 8 * 2 + x / 8][row % 8 * 8 + x % 8];
            const double c0 = planes[0][row / 2 * 8 + x / 2], c1 = planes[1][row / 2 * 8 + x / 2];
            for (const double tint : {1.772 * c0, -0.3437 * c0 - 0.7143 * c1, 1.402 * c1})
                pixels.push_back(static_cast<u8>(std::clamp(y + tint + 128, 0.0, 255.0)));
        }
    }
    return pixels;
}

class Mdec : public CdromTest {
protected:
    Mdec() { loadTables(Bytes(128, 8)); }

    static void feed(u32 command, u32 address) {
        psxMemWrite32(io::mdecData, command);
        // 32 words are the exact size of the tables. For codes the count is no limit: far longer
        // streams are decoded with the same value.
        startDma(0, address, 0x00010020, 0x01000201u);
        EXPECT_TRUE(takeDmaInterrupt(0));
    }

    static void loadTables(const Bytes& steps, u32 command = 0x40000001) {
        std::ranges::copy(steps, guestWritable(tables).begin());
        feed(command, tables);
    }

    static void start(u32 command, const Codes& codes) {
        std::ranges::copy(codes, guestWritable<u16>(input, codes.size()).begin());
        feed(command, input);
    }

    static void transfer(u32 address, u32 bcr) {
        startDma(1, address, bcr, 0x01000200u);
        // A transfer completes after a quarter of a cycle per word: 48 cycles for the 192 words of
        // a 24-bit macroblock.
        pass(dmaBlockWords(bcr) / 4);
        EXPECT_TRUE(takeDmaInterrupt(1));
    }

    static Bytes take(u32 size) {
        // The word count has 16 bits, so the size must stay below 0x40000 bytes, and it must be a
        // multiple of 4.
        transfer(output, 0x10000 | size / 4);
        return guestBytes(output, size);
    }

    // Macroblocks of one colour each. With steps of 8, a level is its block's value.
    static Codes flat(std::initializer_list<std::array<int, 3>> colours) {
        Codes codes;
        for (const auto [c0, c1, y] : colours) {
            for (const int level : {c0, c1, y, y, y, y})
                codes.insert(codes.end(), {static_cast<u16>(level & 0x3ff), endCode});
        }
        return codes;
    }
};

TEST_F(Mdec, AgreesWithAFloatingPointInverseDct) {
    Bytes steps = randomBytes(128, 1);
    for (u8& step : steps)
        step = 16 + step % 48;
    // Small first steps leave room for large levels: 500 * 2 / 8 is 125 for luminance, and 99 * 3
    // / 8 is about 37 for the colours.
    steps[0] = 2;
    steps[64] = 3;
    loadTables(steps);

    // Each position alone, so that none hides behind the others, and then several at once.
    std::minstd_rand random(1);
    // Gives values from -most to most in ten bits of two's complement, so -1 becomes 0x3ff.
    const auto level = [&](u32 most) { return (random() % (2 * most + 1) - most) & 0x3ff; };
    Codes codes;
    constexpr u32 count = 80;
    for (u32 number = 0; number < count; ++number) {
        for (int block = 0; block < 6; ++block) {
            codes.push_back(
                static_cast<u16>((4 + random() % 5) << 10 | level(block < 2 ? 99 : 500)));
            // Macroblocks 0 to 62 set position number + 1, which covers 1 to 63. Macroblock 63 has
            // first terms alone.
            if (number < 63)
                codes.push_back(static_cast<u16>(number << 10 | level(6)));
            // Twelve codes advance by at most 12 * 5 = 60 positions, so no run leaves the block.
            for (int i = 0; number > 63 && i < 12; ++i)
                codes.push_back(static_cast<u16>(random() % 5 << 10 | level(2)));
            codes.push_back(endCode);
        }
    }
    start(decode24, codes);
    const Bytes pixels = take(count * 768);

    auto next = codes.cbegin();
    int worst = 0, total = 0;
    for (u32 number = 0; number < count; ++number) {
        const Bytes ideal = idealPixels(next, steps);
        for (u32 i = 0; i < 768; ++i) {
            const int error = std::abs(pixels[number * 768 + i] - ideal[i]);
            worst = std::max(worst, error);
            total += error;
        }
    }
    // Every stage rounds down, and the colour terms multiply that.
    EXPECT_LE(worst, 7);
    EXPECT_LT(total, 1.5 * count * 768);

    // start puts the position back to the first code. The 24-bit pixels are now the reference, so
    // no tolerance is needed.
    start(decode15, codes);
    take(count * 512);
    for (u32 i = 0; i < count * 256; ++i) {
        const u8* const rgb = &pixels[3 * i];
        // Five bits each, the first byte lowest: 200, 100, 50 become 25 | 12 << 5 | 6 << 10.
        ASSERT_EQ(peekGuest<u16>(output + 2 * i), rgb[2] / 8 << 10 | rgb[1] / 8 << 5 | rgb[0] / 8);
    }
}

TEST_F(Mdec, TheTablesTakeInTheTransformsScaleFactors) {
    // The zig-zag order walks the diagonals, down on the odd ones and up on the even ones.
    std::vector<int> places;
    // The list begins 0, 1, 8, 16, 9, 2.
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        for (int i = 0; i < 8; ++i) {
            const int row = diagonal % 2 ? i : 7 - i;
            if (diagonal - row >= 0 && diagonal - row < 8)
                places.push_back(8 * row + diagonal - row);
        }
    }
    const auto factor = [](int k) {
        return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * std::numbers::pi / 16);
    };

    // Every step with every factor, since most factors that are one off show only with some.
    for (u32 round = 0; round < 256; ++round) {
        Bytes steps(128);
        // The sum wraps at 256, so over all rounds each position meets each step from 0 to 255.
        for (u32 k = 0; k < 128; ++k)
            steps[k] = static_cast<u8>(round + k);
        loadTables(steps);
        for (u32 k = 0; k < 128; ++k) {
            const int place = places[k % 64];
            const long scale = std::lround(16384 * factor(place / 8) * factor(place % 8));
            // The tables stay in scan order. Of 14 fraction bits two remain, so a step of 8 at
            // position 0 becomes 32.
            ASSERT_EQ((k < 64 ? iq_y : iq_uv)[k % 64], steps[k] * scale >> 12) << round << ' ' << k;
        }
    }
}

// The fixed-point transform of one column or row, without any short cut.
void plainTransform(s32* line, int stride, int shift) {
    // The product wraps as unsigned and is then shifted as signed, so overflow is defined and
    // negative values round down. Factors are in 256ths.
    const auto times = [](u32 value, u32 factor) -> u32 {
        return static_cast<s32>(value * factor) >> 8;
    };
    u32 x[8];
    for (int i = 0; i < 8; ++i)
        x[i] = line[i * stride];
    // The sums are unsigned so that they may wrap too. Rounding in times is passed on from r to w
    // and from w to z, so regrouping the terms could change the result. With x[0] alone set, all
    // eight outputs equal it.
    const u32 a = x[0] + x[4] + x[2] + x[6], b = x[3] + x[5] + x[1] + x[7];
    const u32 t = times(x[1] + x[5] - x[7] - x[3], 473), d = x[0] - x[4];
    const u32 u = times(x[2] - x[6], 362) - x[2] - x[6], r = t + times(x[3] - x[5], 669) - b;
    const u32 w = times(x[1] + x[7] - x[3] - x[5], 362) - r;
    const u32 e = x[0] + x[4] - x[2] - x[6], z = w + times(x[1] - x[7], 277) - t;
    const u32 out[8] = {a + b, d + u + r, d + w - u, e - z, e + z, d - u - w, d + u - r, a - b};
    for (int i = 0; i < 8; ++i)
        line[i * stride] = static_cast<s32>(out[i]) >> shift;
}

// Columns first, then rows.
void plainIdct(Block& block) {
    // The final shift by 5 takes out the scale that the tables brought in: a lone first term of
    // 160 gives 5 in every pixel.
    for (int column = 0; column < 8; ++column)
        plainTransform(&block[column], 8, 0);
    for (int row = 0; row < 8; ++row)
        plainTransform(&block[8 * row], 1, 5);
}

TEST(MdecShortCuts, TheInverseDctIsExact) {
    std::minstd_rand random(1);
    for (u32 round = 0; round < 2000; ++round) {
        Block block = {};
        // A block gets 1 to 30 draws of 4 to 32 bits. 2000 rounds are more than 30 * 29, so each
        // count meets each width.
        for (u32 i = 0; i <= round % 30; ++i)
            block[random() % 64] = signExtend(random(), 4 + round % 29);
        Block expected = block;
        plainIdct(expected);
        idct(block, 64);
        ASSERT_EQ(block, expected) << round;
    }
}

TEST_F(Mdec, DequantisesEachTermExactly) {
    // Positions along the top row and the left column, and their factors: the step of 8 times
    // the inverse DCT's scale factor, over 2^12 (8 * 22725 >> 12 is 44, for instance).
    const struct {
        u32 k, place;
        int factor;
    } terms[] = {
        {1, 1, 44},  {2, 8, 44},   {3, 16, 41},  {5, 2, 41},  {6, 3, 37}, {9, 24, 37}, {14, 4, 32},
        {15, 5, 25}, {20, 40, 25}, {21, 48, 17}, {27, 6, 17}, {28, 7, 8}, {35, 56, 8},
    };
    // Both colour blocks are empty, so the pixels are grey and show the luminance blocks directly.
    Codes codes = {0, endCode, 0, endCode};
    Bytes expected(768);
    for (u32 quarter = 0; quarter < 4; ++quarter) {
        const int scale = std::array{3, 13, 37, 63}[quarter];
        const int mean = 5 * static_cast<int>(quarter) - 8;
        codes.push_back(static_cast<u16>(scale << 10 | (mean & 0x3ff)));
        Block block = {};
        // The table holds 32 for the first position, and the scale plays no part there.
        block[0] = 32 * mean;
        u32 k = 0;
        for (u32 i = 0; i < std::size(terms); ++i) {
            // Mostly negative, and mostly giving products that are no multiple of 8.
            const int level = (i % 4 == 3 ? 1 : -1) * static_cast<int>(1 + 2 * ((i + quarter) % 3));
            // The run is one less than the distance: from position 3 to 5 it is 1.
            codes.push_back(static_cast<u16>((terms[i].k - k - 1) << 10 | (level & 0x3ff)));
            k = terms[i].k;
            // The product over 8, truncated toward zero.
            const double product = terms[i].factor * level * scale;
            // In quarter 1 the first term gives 44 * -3 * 13 = -1716. An eighth of that, -214.5,
            // must become -214, where an arithmetic shift would give -215.
            block[terms[i].place] = static_cast<s32>(std::trunc(product / 8));
        }
        codes.push_back(endCode);

        plainIdct(block);
        for (u32 i = 0; i < blockSize; ++i) {
            // In quarter 3, i = 10 is row 9, x 10, so pixel 154.
            const u32 pixel = (quarter / 2 * 8 + i / 8) * 16 + quarter % 2 * 8 + i % 8;
            const auto grey = static_cast<u8>(std::clamp(block[i] + 128, 0, 255));
            std::fill_n(&expected[3 * pixel], 3, grey);
        }
    }
    start(decode24, codes);
    EXPECT_EQ(take(768), expected);
}

TEST(MdecShortCuts, ColoursAreExactInsideTheTablesAndBeyond) {
    std::minstd_rand random(1);
    for (u32 round = 0; round < 100; ++round) {
        // The last kind of round has every value at 256, the first beyond the tables.
        const int most = std::array{128, 257, 300, 2000, 0}[round % 5];
        const auto level = [&] {
            return most == 0 ? 256 : static_cast<int>(random() % (2 * most + 1)) - most;
        };
        Macroblock macroblock;
        Bytes expected(768), pixels(768);
        for (int square = 0; square < 64; ++square) {
            const int c0 = level(), c1 = level();
            // yuv2rgb24 takes levels with the bias already added, while the expected bytes are
            // computed from the bare ones.
            macroblock.colour[0][square] = c0 + levelBias;
            macroblock.colour[1][square] = c1 + levelBias;
            for (int corner = 0; corner < 4; ++corner) {
                // One colour sample covers 2 by 2 pixels: square 9, corner 3 is row 3, x 3.
                const int row = square / 8 * 2 + corner / 2, x = square % 8 * 2 + corner % 2;
                const int y = level();
                macroblock.luminance[row / 8 * 2 + x / 8][row % 8 * 8 + x % 8] = y + levelBias;
                u8* field = &expected[3 * (16 * row + x)];
                // The middle tint shifts its two products separately. For c0 = 1 and c1 = -1 that
                // gives 0 - 1 = -1, while shifting their sum, 380, would give 0.
                for (const int tint :
                     {c0 * 1814 >> 10, (c1 * -731 >> 10) + (c0 * -351 >> 10), c1 * 1435 >> 10})
                    *field++ = static_cast<u8>(std::clamp(y + tint + 128, 0, 255));
            }
        }
        yuv2rgb24(macroblock, pixels.data());
        ASSERT_EQ(pixels, expected) << round;
    }
}

TEST_F(Mdec, MixesAndClampsColours) {
    // In the second case 128 + 10 is 138, and the tints 53, 3 and -29 make 191, 141 and 109.
    const struct {
        std::array<int, 3> levels;
        Bytes colour;
        u8 grey;
    } cases[] = {
        {{0, 0, 0}, {128, 128, 128}, 128},
        {{30, -20, 10}, {191, 141, 109}, 138},
        {{-300, 0, 500}, {96, 255, 255}, 255},
        {{511, -512, -512}, {255, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        Config.mdecGrey = 0;
        // Two equal macroblocks, one for each setting of mdecGrey, which acts when the pixels are
        // made.
        start(decode24, flat({c.levels, c.levels}));
        EXPECT_EQ(slice(take(768), 765, 3), c.colour);
        Config.mdecGrey = 1;
        EXPECT_EQ(take(768), Bytes(768, c.grey));
    }
}

TEST_F(Mdec, ARunPastTheLastPositionEndsTheBlock) {
    Codes codes = flat({{0, 0, 5}, {0, 0, 9}});
    // codes[5] was the end code of the first luminance block. With none left there, the next block
    // must begin right after the inserted code. The 137 of the second macroblock shows that the
    // stream is still in step.
    codes[5] = 62 << 10;                                // Position 63, level 0,
    codes.insert(codes.begin() + 6, u16{0 << 10 | 99}); // and then position 64.
    std::ranges::copy(codes, guestWritable<u16>(input, codes.size()).begin());
    // Odd addresses, in and out, are the even ones below them.
    feed(decode24, input + 1);
    transfer(output + 1, 0x100c0);
    EXPECT_EQ(guestBytes(output, 768), Bytes(768, 133));
    EXPECT_EQ(take(768), Bytes(768, 137));
}

TEST_F(Mdec, CompletesLaterAndStaysBusyLonger) {
    start(decode24 | 0x1234, flat({{0, 0, 1}, {0, 0, 2}}));
    EXPECT_EQ(psxMemRead32(io::mdecData), decode24 | 0x1234);
    const u32 before = psxRegs->cycle;
    startDma(1, output, 0x00200028, 0x01000200u);
    // The start itself costs 235 cycles, and they count toward the 320 that 1280 words take.
    EXPECT_EQ(psxRegs->cycle, before + 235);
    EXPECT_EQ(guestBytes(output + 6 * 768 - 1, 2), (Bytes{128, 0})); // 1280 words: six and a bit.

    pass(320 - 235 - 1);
    EXPECT_FALSE(takeDmaInterrupt(1));
    pass(1);
    EXPECT_TRUE(takeDmaInterrupt(1));
    // The busy bit outlasts the interrupt by 451584 cycles.
    pass(451583);
    EXPECT_EQ(psxMemRead32(io::mdecStatus), 0x20000000u);
    pass(1);
    EXPECT_EQ(psxMemRead32(io::mdecStatus), 0u);

    take(768);
    // Without bit 31 a write to the status register changes nothing. With it, both registers are
    // cleared.
    psxMemWrite32(io::mdecStatus, 0x7fffffff);
    EXPECT_EQ(psxMemRead32(io::mdecStatus), 0x20000000u);
    psxMemWrite32(io::mdecStatus, 0x80000000);
    EXPECT_EQ(psxMemRead32(io::mdecStatus) | psxMemRead32(io::mdecData), 0u);
}

TEST_F(Mdec, IgnoresOtherCommandsAndOtherTransfers) {
    // Bits 25 and 27 and the low half are free in a decode command; bits 16 to 24 and 26 are not.
    start(decode24 | 0x0200ffff, flat({{0, 0, 7}}));
    // Had one of these been obeyed, steps of 99 or a moved position would spoil the pixels taken
    // at the end.
    for (const u32 command :
         {0x40000000, 0x60000000, 0x34000000, 0x31000000, 0x30800000, 0x30010000})
        loadTables(Bytes(128, 99), command);
    // A valid command again, so that the control words alone can stop the transfers below.
    psxMemWrite32(io::mdecData, decode24);
    // Each channel moves data only with its own control word.
    for (const u32 chcr : {0x01000200u, 0x01000201u, 0x01000000u, 0x11000200u}) {
        if (chcr != 0x01000201u)
            psxDma0(tables, 0x10020, chcr);
        if (chcr != 0x01000200u)
            psxDma1(output, 0x100c0, chcr);
    }
    pass(1000);
    EXPECT_EQ(DICR() & 0xff000000, 0u);
    EXPECT_EQ(take(768), Bytes(768, 135));
}

TEST_F(Mdec, StaysInsideGuestMemoryWhateverItIsGiven) {
    loadPiece(mdecFreeze, randomBytes(4624, 1));
    // Random codes fill RAM up to its last byte, so decoding from there soon needs codes from
    // beyond the end.
    std::ranges::copy(randomBytes(0x1000, 2), guestWritable(0x801ff000).begin());
    const Bytes rom = guestBytes(0xbfc00000, 768);
    for (const u32 command : {decode15, decode24}) {
        for (const u32 from : {0x801ff001u, 0x801ffffeu, 0x1f00fffeu, 0xbfc7fffeu, 0xffffffffu}) {
            for (const u32 to : {0x1f00c003u, 0x1f00fe02u, 0xbfc00000u, 0x40000000u}) {
                feed(command, from);
                transfer(to, 0xffffffff);
            }
        }
        feed(0x40000001, 0x801fffff);
    }
    EXPECT_EQ(guestBytes(0xbfc00000, 768), rom);
    EXPECT_EQ(guestBytes(0x40000000, 768), Bytes(768));
}

TEST_F(Mdec, AResetKeepsTheTablesAndDecodesFromTheMiddleOfRam) {
    start(decode15, flat({{0, 0, 1}}));
    // Started but not waited for, so the reset comes while the transfer is pending.
    psxDma1(output, 0x10080, 0x01000200u);
    mdecInit();
    EXPECT_EQ(psxMemRead32(io::mdecData) | psxMemRead32(io::mdecStatus), 0u);
    const Codes codes = flat({{0, 0, 9}});
    // The reset position is also where output lies, so the codes go there after the earlier
    // transfer and the pixels elsewhere. No command is written: the cleared register decodes to 24
    // bits.
    std::ranges::copy(codes, guestWritable<u16>(0x80100000, codes.size()).begin());
    transfer(0x80120000, 0x100c0);
    EXPECT_EQ(guestBytes(0x80120000, 768), Bytes(768, 137));
}

TEST_F(Mdec, GoesOnFromAState) {
    start(decode24 | 0xc040, flat({{0, 0, 1}, {0, 0, 2}}));
    take(768);
    psxMemWrite32(io::mdecData, 0x6000ffff); // Only a decode command sets the size.
    const Bytes piece = savePiece(mdecFreeze);
    ASSERT_EQ(piece.size(), 4624u);
    const auto word = [&](std::size_t at) { return loadUnaligned<u32>(&piece[at]); };
    // Command, status, position and size, then an entry from each table. 0x30018 is the offset of
    // input plus one macroblock of 12 two-byte codes.
    EXPECT_EQ((std::vector{word(0), word(4), word(8), word(12), word(16), word(276)}),
              (std::vector<u32>{0x6000ffff, 0x20000000, 0x30018, 0xc040, 32, 44}));

    // The reset and the zero steps make sure that what is found below came out of the piece.
    mdecInit();
    loadTables(Bytes(128));
    loadPiece(mdecFreeze, piece);
    EXPECT_EQ(savePiece(mdecFreeze), piece);
    EXPECT_EQ(take(768), Bytes(768, 130));

    // A position outside RAM becomes that of a reset, on either way.
    const Bytes resetPosition = {0, 0, 0x10, 0};
    feed(decode24, 0x1f800010);
    EXPECT_EQ(slice(savePiece(mdecFreeze), 8, 4), resetPosition);
    Bytes foreign = piece;
    // ramSize is the first offset past the end of RAM.
    storeUnaligned(&foreign[8], ramSize);
    loadPiece(mdecFreeze, foreign);
    EXPECT_EQ(slice(savePiece(mdecFreeze), 8, 4), resetPosition);
}

} // namespace
