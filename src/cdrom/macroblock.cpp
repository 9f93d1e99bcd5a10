#include "cdrom/macroblock.h"

#include "common/bits.h"
#include "common/config.h"

#include <algorithm>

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

// How many columns the first n coefficients of the zig-zag order lie in.
constexpr auto columnsReached = [] {
    std::array<u8, blockSize + 1> columns{};
    for (u32 k = 0; k < blockSize; ++k)
        columns[k + 1] = std::max<u8>(columns[k], zscan[k] % 8 + 1);
    return columns;
}();

constexpr u16 endOfBlock = 0xfe00;

// A code is a signed level below a run of zeros; a block's first has its scale in the run's place.
constexpr unsigned levelBits = 10;

// The rows' results carry the tables' factor of 4 and the transform's of 8.
constexpr int outputShift = 5;

constexpr s32 wrappingProduct(s32 a, s32 b) {
    return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b));
}

const u16* decodeBlock(Block& block, const QuantTable& iq, const u16* next, const u16* end) {
    // In line this takes less than half the instructions of a call to memset.
#pragma GCC unroll 32
    for (u32 i = 0; i < blockSize; i += 2)
        alignedAt<u64>(reinterpret_cast<u8*>(&block[i])) = 0;

    // The mean passes through the transform unchanged, so it can carry the bias to every value.
    const u32 header = next != end ? *next++ : 0;
    const auto scale = static_cast<s32>(header >> levelBits);
    const auto mean = static_cast<u32>(wrappingProduct(iq[0], signExtend(header, levelBits)));
    block[0] = static_cast<s32>(mean + (levelBias << outputShift));

    u32 count = 1;
    while (next != end) {
        const u32 code = *next++;
        const u32 k = count + (code >> levelBits);
        // The end code is the longest run, so it needs no test of its own.
        static_assert(1 + (endOfBlock >> levelBits) >= blockSize);
        if (k >= blockSize)
            break;
        block[zscan[k]] = wrappingProduct(iq[k], signExtend(code, levelBits) * scale) / 8;
        count = k + 1;
    }
    idct(block, count);
    return next;
}

// The transform's constants, times 256.
constexpr s32 root2 = 362;       // 1.414214
constexpr s32 rotation = 473;    // 1.847759
constexpr s32 rotationSum = 669; // 2.613126
constexpr s32 rotationGap = 277; // 1.082392

constexpr u32 times(u32 value, s32 constant) {
    return static_cast<u32>(wrappingProduct(static_cast<s32>(value), constant) >> 8);
}

// The eight-point transform, into one column or row.
template <u32 stride, int shift>
[[gnu::always_inline]] inline void butterflies(s32* line, u32 x0, u32 x1, u32 x2, u32 x3, u32 x4,
                                               u32 x5, u32 x6, u32 x7) {
    const auto out = [=](u32 i, u32 value) { line[i * stride] = static_cast<s32>(value) >> shift; };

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

// The higher frequencies are mostly zeros. Told so, the compiler leaves their arithmetic out.
template <u32 stride, int shift>
[[gnu::always_inline]] inline void transform(s32* line) {
    const auto x = [=](u32 i) { return static_cast<u32>(line[i * stride]); };
    if (x(4) | x(5) | x(6) | x(7))
        butterflies<stride, shift>(line, x(0), x(1), x(2), x(3), x(4), x(5), x(6), x(7));
    else if (x(2) | x(3))
        butterflies<stride, shift>(line, x(0), x(1), x(2), x(3), 0, 0, 0, 0);
    else if (x(1))
        butterflies<stride, shift>(line, x(0), x(1), 0, 0, 0, 0, 0, 0);
    else if (x(0))
        butterflies<stride, shift>(line, x(0), 0, 0, 0, 0, 0, 0, 0);
}

// Values below this are ordinary: the tables hold all that is needed to turn them into pixels.
constexpr u32 ordinaryLimit = 2 * levelBias;

// What the two colour differences add to the luminance. The factors are times 1024.
struct Tint {
    s32 own; // To red for the first, and to blue for the second.
    s32 green;
};

constexpr Tint tintFactors[2] = {{1814, -351}, {1435, -731}};

constexpr Tint tintOf(u32 which, s32 value) {
    const s32 difference = value - levelBias;
    return {wrappingProduct(difference, tintFactors[which].own) >> 10,
            wrappingProduct(difference, tintFactors[which].green) >> 10};
}

constexpr auto ordinaryTints = [] {
    std::array<std::array<Tint, ordinaryLimit>, 2> tints;
    for (s32 value = 0; value < s32{ordinaryLimit}; ++value) {
        tints[0][value] = tintOf(0, value);
        tints[1][value] = tintOf(1, value);
    }
    return tints;
}();

// No ordinary luminance and tint add up to more than this, either way.
constexpr s32 sumLimit = 3 * levelBias;
static_assert(levelBias - tintOf(0, 0).own <= sumLimit);

// A pixel's field of so many bits, for each sum.
template <int bits>
constexpr auto round_init() {
    std::array<u8, 2 * sumLimit> table;
    for (s32 sum = -sumLimit; sum < sumLimit; ++sum)
        table[sumLimit + sum] = static_cast<u8>(std::clamp(sum + 128, 0, 255) >> (8 - bits));
    return table;
}

template <int bits>
constexpr auto roundtbl = round_init<bits>();

struct Pixel15 {
    static constexpr int fieldBits = 5;
    u16 fields;

    void set(u8 red, u8 green, u8 blue) {
        fields = static_cast<u16>(red + 32 * (green + 32 * blue));
    }
};

struct Pixel24 {
    static constexpr int fieldBits = 8;
    u8 fields[3];

    void set(u8 red, u8 green, u8 blue) {
        fields[0] = red;
        fields[1] = green;
        fields[2] = blue;
    }
};

// For values that lead out of the tables.
template <typename Pixel>
[[gnu::noinline]] void convertExtremeSquare(Pixel* pixels, const s32* y, s32 c0, s32 c1) {
    const auto field = [](s32 sum) {
        return roundtbl<Pixel::fieldBits>[sumLimit + std::clamp(sum, -sumLimit, sumLimit - 1)];
    };
    const Tint first = tintOf(0, c0);
    const Tint second = tintOf(1, c1);
    for (u32 corner = 0; corner < 4; ++corner) {
        const s32 level = y[corner / 2 * 8 + corner % 2] - levelBias;
        pixels[corner / 2 * 16 + corner % 2].set(field(level + first.own),
                                                 field(level + first.green + second.green),
                                                 field(level + second.own));
    }
}

// The 2 x 2 pixels that share their colour differences.
template <typename Pixel>
[[gnu::always_inline]] inline void convertSquare(Pixel* pixels, const s32* y, s32 c0, s32 c1) {
    const s32 topLeft = y[0], topRight = y[1], bottomLeft = y[8], bottomRight = y[9];
    const auto allBits = static_cast<u32>(topLeft | topRight | bottomLeft | bottomRight | c0 | c1);
    if (allBits >= ordinaryLimit) [[unlikely]]
        return convertExtremeSquare(pixels, y, c0, c1);

    const Tint& first = ordinaryTints[0][c0];
    const Tint& second = ordinaryTints[1][c1];
    const u8* const field = &roundtbl<Pixel::fieldBits>[sumLimit - levelBias];
    const u8* const red = field + first.own;
    const u8* const green = field + first.green + second.green;
    const u8* const blue = field + second.own;
    pixels[0].set(red[topLeft], green[topLeft], blue[topLeft]);
    pixels[1].set(red[topRight], green[topRight], blue[topRight]);
    pixels[16].set(red[bottomLeft], green[bottomLeft], blue[bottomLeft]);
    pixels[17].set(red[bottomRight], green[bottomRight], blue[bottomRight]);
}

// One luminance block, whose colour differences begin at `first`. On its own, it has the registers
// that it needs.
template <typename Pixel>
[[gnu::noinline]] void convertQuarter(Pixel* pixels, const Block& luminance, const Block* colour,
                                      u32 first) {
    for (const s32* y = luminance.data(); y != luminance.data() + blockSize; y += 16) {
#pragma GCC unroll 4
        for (u32 x = 0; x < 4; ++x)
            convertSquare(pixels + 2 * x, y + 2 * x, colour[0][first + x], colour[1][first + x]);
        pixels += 2 * 16;
        first += 8;
    }
}

template <typename Pixel>
void convert(const Macroblock& macroblock, Pixel* out) {
    // Grey is what no colour difference gives.
    static constexpr auto noColour = [] {
        std::array<Block, 2> blocks;
        for (Block& block : blocks)
            block.fill(levelBias);
        return blocks;
    }();
    const Block* const colour = Config.mdecGrey ? noColour.data() : macroblock.colour;

    for (u32 quarter = 0; quarter < 4; ++quarter) {
        const u32 top = quarter / 2 * 8;
        const u32 left = quarter % 2 * 8;
        convertQuarter(out + 16 * top + left, macroblock.luminance[quarter], colour,
                       top / 2 * 8 + left / 2);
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
    // The columns that the zig-zag order has not reached are zeros, and stay so.
    const u32 columns = columnsReached[count];
    for (u32 column = 0; column < columns; ++column)
        transform<8, 0>(&block[column]);
    for (u32 row = 0; row < 8; ++row)
        transform<1, outputShift>(&block[8 * row]);
}

void yuv2rgb15(const Macroblock& macroblock, u16* out) {
    convert(macroblock, reinterpret_cast<Pixel15*>(out));
}

void yuv2rgb24(const Macroblock& macroblock, u8* out) {
    convert(macroblock, reinterpret_cast<Pixel24*>(out));
}
