// The movie decoder, on a picture with as much detail as a disc can deliver.
#include "bench/workload.h"
#include "cdrom/mdec.h"
#include "core/dma.h"
#include "support/movie.h"
#include "support/test_machine.h"

#include <random>

namespace {

constexpr int pictureSize = 8; // In macroblocks, each way.
constexpr u32 macroblocks = pictureSize * pictureSize;

// At double speed and 15 frames of 320 x 240 a second, a macroblock has some 530 bits on the disc:
// about 70 coefficients besides the six means.
constexpr std::size_t codesPerMacroblock = 70 + 2 * 6;

// The same steps go into the tables that decode sends and into encode's divisions, so the two
// agree. They run from 16 at k = 1 to 47 at k = 63.
constexpr int stepOf(int k) {
    return k == 0 ? 2 : 16 + k / 2;
}

// Soft shading with hard edges across it, and grain. Planes 0 and 1 are the colour differences.
double picture(int plane, double x, double y, std::minstd_rand& random) {
    const double shading = std::sin(x / 19 + plane) * std::cos(y / 27 - plane);
    const double edges = std::sin(x / 9 + 2 * std::sin(y / 13)) > 0.3 ? 1 : -1;
    const double grain = static_cast<double>(random() % 201) / 100 - 1;
    // The weights add up to 30 for a colour difference and 109 for brightness, so a value stays
    // within a signed byte.
    return plane < 2 ? 22 * shading + 6 * edges + 2 * grain
                     : 65 * shading + 30 * edges + 14 * grain;
}

using Coefficients = std::array<double, 64>;

std::vector<Coefficients> transformPicture() {
    std::minstd_rand random;
    std::vector<Coefficients> blocks(6 * macroblocks);
    for (int number = 0; number < std::ssize(blocks); ++number) {
        // Blocks 2 to 5 are the quarters of a macroblock, while 0 and 1 span all of it by taking
        // every second pixel. Number 9 is block 3 of macroblock 1, so quarter is 1, left is 16 + 8
        // = 24 and top is 0.
        const int block = number % 6;
        const int quarter = std::max(block - 2, 0);
        const int left = number / 6 % pictureSize * 16 + quarter % 2 * 8;
        const int top = number / 6 / pictureSize * 16 + quarter / 2 * 8;
        const int pitch = block < 2 ? 2 : 1;
        for (int pixel = 0; pixel < 64; ++pixel) {
            const int x = left + pixel % 8 * pitch;
            const int y = top + pixel / 8 * pitch;
            const double value = picture(std::min(block, 2), x, y, random);
            for (int k = 0; k < 64; ++k)
                blocks[number][k] += value * dctBasis(k, pixel);
        }
    }
    return blocks;
}

// With the finest scale that fits, as an encoder chooses it.
std::vector<u16> encode(const std::vector<Coefficients>& blocks) {
    // A larger scale rounds more coefficients to zero and so gives fewer codes. The first scale
    // within the budget is taken.
    for (int scale = 1;; ++scale) {
        std::vector<u16> codes;
        const auto put = [&](int high, long level) {
            // The level is kept as ten bits of two's complement: 2 and -3 give 0xbfd.
            codes.push_back(static_cast<u16>(high << 10 | (level & 0x3ff)));
        };
        for (const Coefficients& block : blocks) {
            put(scale, std::lround(block[0] / stepOf(0)));
            for (int k = 1, last = 0; k < 64; ++k) {
                // Undoes the decoder's multiplication by step and scale over 8. At k = 10 and
                // scale 2, a coefficient of 100 becomes 800 / 42, rounded to 19.
                if (const long level = std::lround(block[k] * 8 / (stepOf(k) * scale))) {
                    // The run of zeros since the last code: levels at 1 and 5 put a run of 3
                    // before the second.
                    put(k - last - 1, level);
                    last = k;
                }
            }
            codes.push_back(0xfe00);
        }
        if (codes.size() <= codesPerMacroblock * macroblocks)
            return codes;
    }
}

template <u32 command, u32 macroblockWords>
u64 decode(u32 repeats) {
    constexpr u32 input = 0x80020000;
    const TestMachine machine;
    for (int i = 0; i < 128; ++i)
        guestWritable(input)[i] = static_cast<u8>(stepOf(i % 64));
    mdecWrite0(0x40000001);
    psxDma0(input, 0, chcrBlocksFromRam);

    // The codes overwrite the tables in guest RAM, so this has to follow their transfer.
    const std::vector<u16> codes = encode(transformPicture());
    std::ranges::copy(codes, guestWritable<u16>(input, codes.size()).begin());
    for (u32 frame = 0; frame < repeats; ++frame) {
        mdecWrite0(command);
        psxDma0(input, 0, chcrBlocksFromRam);
        // Each DMA block is one macroblock: 16 x 16 pixels take 128 words at 15 bits and 192 at
        // 24. Eight strips of eight fetch all 64.
        for (int strip = 0; strip < pictureSize; ++strip)
            psxDma1(0x80100000, pictureSize << 16 | macroblockWords, chcrBlocksToRam);
    }
    return macroblocks * repeats;
}

const AddWorkload mdec15({"mdec15", "the MDEC, 15-bit, per macroblock of ordinary picture data",
                          11'000, decode<0x38000000, 128>});
const AddWorkload mdec24({"mdec24", "the MDEC, 24-bit, per macroblock of ordinary picture data",
                          11'000, decode<0x30000000, 192>});

} // namespace
