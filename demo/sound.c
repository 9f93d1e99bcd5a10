// A chime on voice 0.
#include "console.h"

#define SPU(offset) PORT(u16, 0x1f801c00 + (offset))

enum { blockCount = 128, blockWords = 4, lastBlock = 0x100, sampleAddress = 0x1000 / 8 };

static u32 sample[blockCount * blockWords];

// Each ADPCM block holds one period of a triangle wave; a growing shift fades it out.
static void makeSample(void) {
    for (int block = 0; block < blockCount; ++block) {
        u32* words = &sample[block * blockWords];
        words[0] = 0x32100000 | (block == blockCount - 1 ? lastBlock : 0) | (1 + block / 24);
        words[1] = 0x34567654;
        words[2] = 0xbcdef012;
        words[3] = 0xfedcba9a;
    }
}

// Everything is sent every time: state files do not hold the SPU.
void chime(u32 note) {
    static const u16 pitches[] = {0x550, 0x5f7, 0x6b2, 0x7f6, 0x8ef};
    if (!sample[0])
        makeSample();

    SPU(0x1aa) = 0xc020; // On, not muted, taking DMA.
    SPU(0x1a6) = sampleAddress;
    runDma(dmaSpu, sample, sizeof sample / 64 << 16 | 16, 0x01000201);

    SPU(0x180) = SPU(0x182) = 0x3fff; // Main volume.
    SPU(0x000) = SPU(0x002) = 0x3000; // The voice's volume.
    SPU(0x004) = pitches[note % 5];
    SPU(0x006) = sampleAddress;
    SPU(0x008) = 0x000f; // The envelope opens at once and stays open.
    SPU(0x00a) = 0x0000;
    SPU(0x188) = 1; // Key on.
}
