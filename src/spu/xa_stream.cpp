#include "spu/xa_stream.h"

#include "spu/spu.h"

#include <algorithm>

namespace {

struct alignas(u32) XaEntry {
    s16 left;
    s16 right;
};

// For so many blocks the last entry is held when the ring runs dry: a late sector makes no click.
constexpr int holdBlocks = 100;

XaEntry xaRing[spuSampleRate];
XaEntry* const XAStart = std::begin(xaRing);
XaEntry* const XAEnd = std::end(xaRing);

// The ring is empty when these are equal.
XaEntry* XAPlay = XAStart;
XaEntry* XAFeed = XAStart;

int XARepeat = 0;
XaEntry lastEntry;

XaEntry* after(XaEntry* entry) {
    return entry + 1 == XAEnd ? XAStart : entry + 1;
}

} // namespace

// The last entry of the stream before goes too, or it would be held into the next.
void emptyXaRing() {
    XAPlay = XAFeed = XAStart;
    XARepeat = 0;
    lastEntry = {};
}

void SPU_playADPCMchannel(const xa_decode_t* sector) {
    if (!iUseXA || !bSPUIsOpen || !sector || sector->sampleRate <= 0)
        return;
    XARepeat = holdBlocks;

    // The sector's description may come from a state file.
    const int channels = sector->stereo ? 2 : 1;
    const int maxFrames = static_cast<int>(std::size(sector->samples)) / channels;
    const int frames = std::clamp(sector->sampleCount, 0, maxFrames);
    const int count = frames * spuSampleRate / sector->sampleRate;
    if (count == 0)
        return;

    // Each entry is the nearest earlier frame. What a full ring has no room for is dropped.
    const int step = (frames << 16) / count;
    XaEntry* feed = XAFeed;
    const XaEntry* const play = XAPlay;
    for (int i = 0; i < count && after(feed) != play; ++i) {
        const s16* frame = sector->samples + (i * step >> 16) * channels;
        *feed = {frame[0], frame[channels - 1]};
        feed = after(feed);
    }
    XAFeed = feed;
}

void mixXaStream(std::span<int, mixBlockSamples> left, std::span<int, mixBlockSamples> right) {
    const int leftVolume = iLeftXAVol, rightVolume = iRightXAVol;
    const XaEntry* const feed = XAFeed;
    XaEntry* play = XAPlay;
    XaEntry entry = lastEntry;
    int ns = 0;
    const auto mixEntry = [&] {
        left[ns] += entry.left * leftVolume >> 15;
        right[ns] += entry.right * rightVolume >> 15;
    };

    for (; ns < mixBlockSamples && play != feed; ++ns) {
        entry = *play;
        play = after(play);
        mixEntry();
    }
    XAPlay = play;
    lastEntry = entry;

    if (play == feed && XARepeat > 0) {
        --XARepeat;
        for (; ns < mixBlockSamples; ++ns)
            mixEntry();
    }
}
