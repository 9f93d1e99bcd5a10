/*
 * Checks xa_decode_sector against a second decoder written in floating point and against values
 * worked out by hand. A sector is 8 header bytes and 18 groups, each of 16 parameter bytes and 112
 * data bytes, filled with noise or with one repeated pattern. Model and the decoder both carry
 * their history from sector to sector, so they must be fed the same sectors in the same order. The
 * other tests start from a zeroed xa_decode_t.
 */
#include "cdrom/cdrom_test.h"
#include "cdrom/xa_decoder.h"

#include <cmath>

namespace {

using Samples = std::vector<s16>;

constexpr std::size_t sectorSize = 8 + 18 * 128;

Samples samplesOf(const xa_decode_t& xa) {
    return {xa.samples, xa.samples + 4032};
}

Bytes uniformSector(u8 coding, u8 parameters, u8 nibbles) {
    Bytes sector(sectorSize);
    sector[3] = coding;
    for (std::size_t i = 0; i < 18 * 128; ++i)
        sector[8 + i] = i % 128 < 16 ? parameters : nibbles;
    return sector;
}

// The predictor in floating point, one sample at a time. Values keep four fraction bits.
struct Model {
    bool stereo;
    double history[2][2] = {};

    Samples decode(const Bytes& sector) {
        constexpr double filters[4][2] = {
            {0, 0}, {0.9375, 0}, {1.796875, -0.8125}, {1.53125, -0.859375}};
        Samples samples;
        for (int i = 0; i < 4032; ++i) {
            const u8* const group = &sector[8 + i / 224 * 128];
            // A group holds eight units of 28 samples. In stereo the units pair up and their
            // samples alternate: sample 57 is row 0 of unit 3, while in mono it is row 1 of unit
            // 2.
            const int unit = stereo ? i % 224 / 56 * 2 + i % 2 : i % 224 / 28;
            const int row = stereo ? i % 56 / 2 : i % 28;
            // Units 4 to 7 have their parameters in bytes 8 to 11 of the group.
            const int parameters = group[unit < 4 ? unit : unit + 4];
            const int nibble = group[16 + 4 * row + unit / 2] >> unit % 2 * 4 & 15;
            const auto& k = filters[parameters < 0x40 ? parameters >> 4 : 0];
            auto& past = history[stereo && i % 2];

            // The nibble is signed: 0xd ^ 8 is 5, less 8 is -3. Shifts of 13 to 15 leave a
            // fraction, which rounds down, so -3 at shift 13 is -1.5 and becomes -2.
            const double residual = std::floor(std::ldexp((nibble ^ 8) - 8, 12 - parameters % 16));
            const double predicted = std::ceil(16 * (k[0] * past[0] + k[1] * past[1])) / 16;
            past[1] = past[0];
            // The history keeps its fraction, up to 32767 and 15/16. Only the sample handed out is
            // rounded down.
            past[0] = std::clamp(residual + predicted, -32768.0, 32767.9375);
            samples.push_back(static_cast<s16>(std::floor(past[0])));
        }
        return samples;
    }
};

TEST(XaDecoder, AgreesWithAPlainModelAcrossSectors) {
    xa_decode_t xa = {};
    for (const bool stereo : {true, false, true}) {
        // The model starts with no history while xa still holds that of the pass before, so the
        // start flag has to clear it.
        Model model = {stereo};
        for (u32 number = 0; number < 3; ++number) {
            Bytes sector = randomBytes(sectorSize, number + 1);
            // Later coding bytes are noise. The last sector also has filters that do not exist.
            if (number == 0)
                sector[3] = stereo;
            for (std::size_t i = 0; i < 18 * 16 && number < 2; ++i)
                sector[8 + i / 16 * 128 + i % 16] &= 0x3f;
            if (number == 1) {
                // A sector of no known rate that would start a stream leaves the history.
                Bytes refused = randomBytes(sectorSize, 9);
                refused[3] = 0x08 | stereo;
                ASSERT_EQ(xa_decode_sector(&xa, refused.data(), 1), -1);
            }
            ASSERT_EQ(xa_decode_sector(&xa, sector.data(), number == 0), 0);
            ASSERT_EQ(samplesOf(xa), model.decode(sector)) << stereo << ' ' << number;
        }
    }
}

TEST(XaDecoder, LoudPassagesSaturate) {
    xa_decode_t xa = {};
    xa_decode_sector(&xa, uniformSector(0x01, 0x10, 0x87).data(), 1);
    // At shift 0 the left nibble 7 gives 7 * 4096 = 28672 and the right nibble 8 gives -32768. The
    // next left sample would be 28672 + 0.9375 * 28672 = 55552 and is clamped.
    EXPECT_EQ(Samples(xa.samples, xa.samples + 4), (Samples{28672, -32768, 32767, -32768}));
    EXPECT_EQ(Samples(xa.samples + 4030, xa.samples + 4032), (Samples{32767, -32768}));

    // They die away from full scale, not from beyond it.
    xa_decode_sector(&xa, uniformSector(0x01, 0x10, 0).data(), 0);
    // 0.9375 * 32767.9375 is about 30719.94, which rounds up to 30720 in sixteenths.
    EXPECT_EQ(Samples(xa.samples, xa.samples + 2), (Samples{30720, -30720}));
}

TEST(XaDecoder, TakesTheFormatFromTheCodingByte) {
    const struct {
        u8 coding;
        s32 rate, bits, stereo, count, written;
    } cases[] = {
        {0x00, 37800, 4, 0, 4032, 4032}, {0x05, 18900, 4, 1, 2016, 4032},
        {0x03, 37800, 4, 0, 4032, 4032}, {0x11, 37800, 8, 1, 2016, 2016},
        {0x20, 37800, 0, 0, 4032, 2016}, {0x08, 0, 4, 0, 4032, 0},
        {0x0d, 0, 4, 1, 2016, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(+c.coding);
        xa_decode_t xa = {};
        EXPECT_EQ(xa_decode_sector(&xa, uniformSector(c.coding, 12, 0xdd).data(), 1),
                  c.rate ? 0 : -1);
        EXPECT_EQ(std::tie(xa.sampleRate, xa.bitsPerSample, xa.stereo, xa.sampleCount),
                  std::tie(c.rate, c.bits, c.stereo, c.count));
        // The samples start as zeros and 0xd decodes to -3, so counting -3 tells how many were
        // written. A refused rate still fills in the fields above but writes none.
        EXPECT_EQ(std::ranges::count(xa.samples, -3), c.written);
    }
}

} // namespace
