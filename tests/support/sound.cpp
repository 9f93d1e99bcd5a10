#include "support/sound.h"

#include "support/files.h"

void saveWav(const std::string& path, std::span<const s16> samples, u32 rate) {
    const auto size = static_cast<u32>(samples.size_bytes());
    Bytes wav;
    const auto text = [&](std::string_view name) {
        for (const char letter : name)
            wav.push_back(letter);
    };
    const auto number = [&](u32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(static_cast<u8>(value >> 8 * i));
    };

    text("RIFF");
    number(36 + size, 4);
    text("WAVEfmt ");
    number(16, 4);       // The length of the format:
    number(1, 2);        // PCM,
    number(1, 2);        // one channel,
    number(rate, 4);     // samples a second,
    number(2 * rate, 4); // bytes a second,
    number(2, 2);        // bytes and
    number(16, 2);       // bits in a sample.
    text("data");
    number(size, 4);
    for (const s16 sample : samples)
        number(sample, 2);
    writeFile(path, wav);
}
