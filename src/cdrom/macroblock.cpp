#include "cdrom/macroblock.h"

#include "common/bits.h"
#include "common/config.h"

namespace {

// clang-format off
// Where in the block each coefficient of the zig-zag order lies.
constexpr u8 zscan[blockSize] = {
     0,  1,  8, 16,  9,  2,  3, 10,
    17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34,
    27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46,
    53, 60, 61, 54, 47, 55, 62, 63,
};

// The factors that the Arai-Agui-Nakajima transform leaves to its input, times 2^14.
constexpr s32 aanscales[blockSize] = {
    16384, 22725, 21407, 19266, 16384, 12873,  8867,  4520,
    22725, 31521, 29692, 26722, 22725, 17855, 12299,  6270,
    21407, 29692, 27969, 25172, 21407, 16819, 11585,  5906,
    19266, 26722, 25172, 22654, 19266, 15137, 10426,  5315,
    16384, 22725, 21407, 19266, 16384, 12873,  8867,  4520,
    12873, 17855, 16819, 15137, 12873, 10114,  6967,  3552,
     8867, 12299, 11585, 10426,  8867,  6967,  4799,  2446,
     4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247,
};
// clang-format on

constexpr u16 endOfBlock = 0xfe00;

// A code is a signed level below a run of zeros; a block's first has its scale in the run's place.
constexpr unsigned levelBits = 10;

constexpr s32 wrappingProduct(s32 a, s32 b) {
    return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b));
}

const u16* decodeBlock(Block& block, const QuantTable& iq, const u16* next, const u16* end) {
    block.fill(0);
    if (next == end)
        return end;
    const s32 scale = *next >> levelBits;
    block[0] = wrappingProduct(iq[0], signExtend(*next++, levelBits));

    u32 k = 0;
    while (next != end) {
        const u32 code = *next++;
        const u32 position = k + (code >> levelBits) + 1;
        // The end code is the longest run, so it needs no test of its own.
        static_assert((endOfBlock >> levelBits) + 1 >= blockSize);
        if (position >= blockSize)
            break;
        k = position;
        block[zscan[k]] = wrappingProduct(iq[k], signExtend(code, levelBits) * scale) / 8;
    }
    idct(block, k + 1);
    return next;
}

// The transform's constants, times 256.
constexpr s32 root2 = 362;       // 1.414214
constexpr s32 rotation = 473;    // 1.847759
constexpr s32 rotationSum = 669; // 2.613126
constexpr s32 rotationGap = 277; // 1.082392

// The rows' results carry the tables' factor of 4 and the transform's of 8.
constexpr int outputShift = 5;

constexpr u32 times(u32 value, s32 constant) {
    return static_cast<u32>(wrappingProduct(static_cast<s32>(value), constant) >> 8);
}

// The eight-point transform of one column or row.
template <u32 stride, int shift>
void transform(s32* line) {
    const auto in = [=](u32 i) { return static_cast<u32>(line[i * stride]); };
    const auto out = [=](u32 i, u32 value) { line[i * stride] = static_cast<s32>(value) >> shift; };
    const u32 x0 = in(0), x1 = in(1), x2 = in(2), x3 = in(3);
    const u32 x4 = in(4), x5 = in(5), x6 = in(6), x7 = in(7);

    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
#pragma GCC unroll 8
        for (u32 i = 0; i < 8; ++i)
            out(i, x0);
        return;
    }

    const u32 turn = times(x2 - x6, root2) - (x2 + x6);
    const u32 even0 = (x0 + x4) + (x2 + x6);
    const u32 even1 = (x0 - x4) + turn;
    const u32 even2 = (x0 - x4) - turn;
    const u32 even3 = (x0 + x4) - (x2 + x6);

    const u32 shared = times((x1 - x7) - (x3 - x5), rotation);
    const u32 odd0 = (x1 + x7) + (x3 + x5);
    const u32 odd1 = shared + times(x3 - x5, rotationSum) - odd0;
    const u32 odd2 = times((x1 + x7) - (x3 + x5), root2) - odd1;
    const u32 odd3 = odd2 + times(x1 - x7, rotationGap) - shared;

    out(0, even0 + odd0);
    out(1, even1 + odd1);
    out(2, even2 + odd2);
    out(3, even3 - odd3);
    out(4, even3 + odd3);
    out(5, even2 - odd2);
    out(6, even1 - odd1);
    out(7, even0 - odd0);
}

// In the order of a pixel's fields, lowest first.
struct Colour {
    s32 red, green, blue;
};

// Decoded values lie around 0, and a pixel's around this.
constexpr s32 midLevel = 128;

// What the colour differences add to the luminance. The factors are times 1024.
constexpr Colour tintOf(s32 c0, s32 c1) {
    const auto term = [](s32 difference, s32 factor) {
        return wrappingProduct(difference, factor) >> 10;
    };
    return {midLevel + term(c0, 1814), midLevel + term(c1, -731) + term(c0, -351),
            midLevel + term(c1, 1435)};
}

constexpr s32 clampToByte(s32 value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// One test for all three fields takes fewer instructions than a bounded clamping table does.
constexpr Colour shade(Colour tint, s32 y) {
    const Colour sum = {tint.red + y, tint.green + y, tint.blue + y};
    if (static_cast<u32>(sum.red | sum.green | sum.blue) <= 255) [[likely]]
        return sum;
    return {clampToByte(sum.red), clampToByte(sum.green), clampToByte(sum.blue)};
}

void store(u16* pixel, Colour colour) {
    *pixel =
        static_cast<u16>((colour.blue & 0xf8) << 7 | (colour.green & 0xf8) << 2 | colour.red >> 3);
}

void store(u8* pixel, Colour colour) {
    pixel[0] = static_cast<u8>(colour.red);
    pixel[1] = static_cast<u8>(colour.green);
    pixel[2] = static_cast<u8>(colour.blue);
}

// A pixel is `width` Units.
template <u32 width, typename Unit>
void convert(const Macroblock& macroblock, Unit* out) {
    // Grey is what no colour difference gives.
    static constexpr Block noColour[2] = {};
    const Block* const colour = Config.mdecGrey ? noColour : macroblock.colour;

    // Each step makes 8 x 2 pixels: two rows of one luminance block.
    for (u32 step = 0; step < 16; ++step) {
        const u32 row = step & ~1u;
        const u32 half = step & 1;
        const s32* const y = &macroblock.luminance[row / 8 * 2 + half][row % 8 * 8];
        const s32* const c0 = &colour[0][4 * step];
        const s32* const c1 = &colour[1][4 * step];
        Unit* const pixels = out + (16 * row + 8 * half) * width;
#pragma GCC unroll 4
        for (u32 x = 0; x < 8; x += 2) {
            const Colour tint = tintOf(c0[x / 2], c1[x / 2]);
            store(pixels + x * width, shade(tint, y[x]));
            store(pixels + (x + 1) * width, shade(tint, y[x + 1]));
            store(pixels + (x + 16) * width, shade(tint, y[x + 8]));
            store(pixels + (x + 17) * width, shade(tint, y[x + 9]));
        }
    }
}

} // namespace

void iqtab_init(QuantTable& table, std::span<const u8, blockSize> steps) {
    for (u32 k = 0; k < blockSize; ++k)
        table[k] = steps[k] * aanscales[zscan[k]] >> 12;
}

std::span<const u16> rl2blk(Macroblock& macroblock, std::span<const u16> codes) {
    const u16* next = codes.data();
    const u16* const end = next + codes.size();
    for (Block& block : macroblock.colour)
        next = decodeBlock(block, iq_uv, next, end);
    for (Block& block : macroblock.luminance)
        next = decodeBlock(block, iq_y, next, end);
    return {next, end};
}

void idct(Block& block, u32 count) {
    // The zig-zag order first reaches column n after n (n + 1) / 2 coefficients, or later. The
    // columns that it has not reached are zeros, and stay so.
    for (u32 column = 0, reached = 0; column < 8 && reached < count; reached += ++column)
        transform<8, 0>(&block[column]);
    for (u32 row = 0; row < 8; ++row)
        transform<1, outputShift>(&block[8 * row]);
}

void yuv2rgb15(const Macroblock& macroblock, u16* out) {
    convert<1>(macroblock, out);
}

void yuv2rgb24(const Macroblock& macroblock, u8* out) {
    convert<3>(macroblock, out);
}
