#include "cdrom/xa_decoder.h"

#include "common/bits.h"

#include <algorithm>

namespace {

// The subheader is followed by sound groups. Each has parameter bytes, then rows of four bytes; a
// column of nibbles is one sound unit.
constexpr u32 codingByte = 3;
constexpr u32 subheaderSize = 8;
constexpr u32 groupCount = 18;
constexpr u32 groupSize = 128;
constexpr u32 parameterBytes = 16;
constexpr u32 rowSize = 4;
constexpr u32 unitSamples = 28;
constexpr s32 sectorSamples = groupCount * 2 * rowSize * unitSamples;

// Where the two parameter bytes of each column of bytes are.
constexpr u32 headtable[rowSize] = {0, 2, 8, 10};

// By the fields of the coding byte; 0 stands for a reserved code.
constexpr s32 sampleRates[4] = {37800, 18900, 0, 0};
constexpr s32 sampleSizes[4] = {4, 8, 0, 0};

// The prediction filters, times 1024. Those above 3 do not exist and predict nothing.
constexpr s32 K0[16] = {0, 960, 1840, 1568};
constexpr s32 K1[16] = {0, 0, -832, -880};

// The history is 16-bit samples with a fraction. Held to that range, no product overflows.
constexpr int fractionBits = 4;

constexpr s32 saturate(s32 value) {
    constexpr s32 limit = 0x8000 << fractionBits;
    return std::clamp(value, -limit, limit - 1);
}

// Decodes the nibble at bit `nibbleBit` of each row into every `stride`-th sample.
void decodeUnit(const u8* column, unsigned nibbleBit, u8 parameters, s32 (&history)[2], s16* out,
                u32 stride) {
    const u32 shift = bitField(parameters, 0, 4);
    const s32 k0 = K0[parameters >> 4];
    const s32 k1 = K1[parameters >> 4];
    s32 last = history[0];
    s32 beforeLast = history[1];
#pragma GCC unroll 28
    for (u32 row = 0; row < unitSamples; ++row) {
        const s32 residual = signExtend(column[row * rowSize] >> nibbleBit, 4) * 4096 >> shift;
        const s32 correction = (-k0 * last - k1 * beforeLast) >> 10;
        beforeLast = last;
        last = saturate((residual << fractionBits) - correction);
        out[row * stride] = static_cast<s16>(last >> fractionBits);
    }
    history[0] = last;
    history[1] = beforeLast;
}

constexpr s32 samplesForEachChannel(s32 stereo) {
    return stereo ? sectorSamples / 2 : sectorSamples;
}

bool startStream(xa_decode_t& xa, u8 coding) {
    xa.bitsPerSample = sampleSizes[bitField(coding, 4, 2)];
    xa.stereo = bitField(coding, 0, 2) == 1;
    xa.sampleCount = samplesForEachChannel(xa.stereo);
    xa.sampleRate = sampleRates[bitField(coding, 2, 2)];
    if (xa.sampleRate == 0)
        return false;
    std::ranges::fill(xa.leftHistory, 0);
    std::ranges::fill(xa.rightHistory, 0);
    return true;
}

} // namespace

int xa_decode_sector(xa_decode_t* xa, const u8* sub, int first) {
    if (first && !startStream(*xa, sub[codingByte]))
        return -1;

    // Other sample sizes have no layout of their own here: half the columns are taken as nibbles.
    const u32 columns = xa->bitsPerSample == 4 ? rowSize : rowSize / 2;
    s16* out = xa->samples;
    for (u32 number = 0; number < groupCount; ++number) {
        const u8* const group = sub + subheaderSize + number * groupSize;
        for (u32 i = 0; i < columns; ++i, out += 2 * unitSamples) {
            const u8* const column = group + parameterBytes + i;
            const u8* const parameters = group + headtable[i];
            if (xa->stereo) {
                decodeUnit(column, 0, parameters[0], xa->leftHistory, out, 2);
                decodeUnit(column, 4, parameters[1], xa->rightHistory, out + 1, 2);
            } else {
                decodeUnit(column, 0, parameters[0], xa->leftHistory, out, 1);
                decodeUnit(column, 4, parameters[1], xa->leftHistory, out + unitSamples, 1);
            }
        }
    }
    return 0;
}

bool canContinueXaStream(const xa_decode_t& xa) {
    const auto inRange = [](s32 value) { return value == saturate(value); };
    return (xa.sampleRate == sampleRates[0] || xa.sampleRate == sampleRates[1]) &&
           (xa.stereo == 0 || xa.stereo == 1) &&
           xa.sampleCount == samplesForEachChannel(xa.stereo) &&
           std::ranges::all_of(xa.leftHistory, inRange) &&
           std::ranges::all_of(xa.rightHistory, inRange);
}
