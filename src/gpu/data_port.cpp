// The GP0 port and DMA channel 2. Every access is complete when it returns: there is no FIFO, and
// the guest never finds the GPU busy.
#include "core/memory.h"
#include "gpu/commands.h"
#include "gpu/ports.h"
#include "gpu/state.h"

namespace gpu {
namespace {

constexpr u32 ramWords = ramSize / 4;
constexpr u32 endOfChain = 0xffffff;

constexpr s32 recordCapacity = 32;
const u32* s_recordBase[recordCapacity];
u32 s_recordDma[recordCapacity];
s32 s_recordCount = 0;

// Takes at least one word, up to the end of a command, which it then runs. Returns the next word.
inline const u32* collectPacket(const u32* word, const u32* end) {
    s32 index = PacketIndex;
    s32 count = PacketCount;
    if (count == 0) {
        index = 0;
        count = 1 + PacketSize[*word >> 24];
    }
    do {
        PacketBuffer[index++] = *word++;
    } while (--count != 0 && word != end);

    PacketIndex = index;
    PacketCount = count;
    if (count == 0)
        gpuSendPackedDriver[PacketBuffer[0] >> 24]();
    return word;
}

void collectPackets(const u32* word, const u32* end) {
    while (word != end)
        word = collectPacket(word, end);
}

// Moves on within a row, or from its end to the next. True when that was the last row.
bool advance(TransferPosition& at, s32 pixels) {
    at.px += pixels;
    if (at.px < at.x_end)
        return false;
    at.px = at.x_start;
    return ++at.py >= at.y_end;
}

void endTransfer(s32& flag) {
    flag = 0;
    GPU_GP1 &= ~status::transferring;
}

// What becomes of loaded pixels to the right of VRAM's last column.
enum class Overhang { runsOn, dropped };

// Takes words until they or the load end, and returns the next word.
const u32* loadPixels(const u32* words, const u32* end, Overhang overhang) {
    const auto* pixels = reinterpret_cast<const u16*>(words);
    const auto total = static_cast<s32>(2 * (end - words));
    TransferPosition at = transfer;
    s32 taken = 0;
    while (taken < total) {
        // An empty store can have left the load a row without width.
        const s32 run = std::clamp(at.x_end - at.px, 1, total - taken);
        const s32 rowsAllowed = overhang == Overhang::runsOn ? vramHeight : at.py + 1;
        const s32 first = vramIndex(at.px, at.py);
        const s32 room = vramIndex(0, std::min(rowsAllowed, vramHeight)) - first;
        if (room > 0)
            std::memcpy(&GPU_FrameBuffer[first], pixels + taken, 2 * std::min(run, room));
        taken += run;
        if (advance(at, run)) {
            endTransfer(FrameToWrite);
            break;
        }
    }
    transfer = at;
    return words + (taken + 1) / 2;
}

// Fills words until they or the store end. A last word is whole even if the store ends inside it.
void storePixels(u32* destination, s32 words) {
    TransferPosition at = transfer;
    bool ended = false;
    const auto nextPixel = [&]() -> u32 {
        const u16 pixel = readVram(vramIndex(at.px, at.py));
        ended |= advance(at, 1);
        return pixel;
    };
    for (s32 i = 0; i < words && !ended; ++i) {
        const u32 low = nextPixel();
        GP0 = destination[i] = low | nextPixel() << 16;
    }
    transfer = at;
    if (ended)
        endTransfer(FrameToRead);
}

void endDma() {
    GPU_GP1 = (GPU_GP1 | status::ready) & ~status::dmaDirection;
}

// A node's words are commands even while a load is under way. They wrap at the end of RAM.
void collectNode(const u32* ram, u32 first, u32 count) {
    const u32 end = first + count;
    collectPackets(ram + first, ram + std::min(end, ramWords));
    if (end > ramWords)
        collectPackets(ram, ram + (end - ramWords));
}

} // namespace

void NEWGPU_writeData(u32 word) {
    if (FrameToWrite > 0)
        loadPixels(&word, &word + 1, Overhang::runsOn);
    else
        collectPacket(&word, &word + 1);
    GPU_GP1 |= status::ready;
}

u32 NEWGPU_readData() {
    if (FrameToRead != 0)
        storePixels(&GP0, 1);
    GPU_GP1 |= status::ready;
    return GP0;
}

void NEWGPU_writeDataMem(const u32* source, s32 words) {
    for (const u32* const end = source + std::max(words, 0); source != end;) {
        source = FrameToWrite > 0 ? loadPixels(source, end, Overhang::dropped)
                                  : collectPacket(source, end);
    }
    endDma();
}

void NEWGPU_readDataMem(u32* destination, s32 words) {
    if (FrameToRead == 0)
        return;
    storePixels(destination, words);
    endDma();
}

// A loop is found without a list of the nodes seen: the walk leaves a landmark whenever it has
// doubled in length, and ends on coming back to it. It also ends once it is longer than RAM.
void NEWGPU_dmaChain(const u32* ramBase, u32 address) {
    u32 walked = 0;
    u32 nextLandmarkAfter = 0;
    u32 landmark = endOfChain;
    for (address &= endOfChain; address != endOfChain && address != landmark;) {
        const u32 node = address / 4 % ramWords;
        const u32 header = ramBase[node];
        const u32 count = header >> 24;
        walked += 1 + count;
        if (walked > nextLandmarkAfter) {
            if (walked > ramWords)
                break;
            landmark = address;
            nextLandmarkAfter = std::min(2 * walked, ramWords);
        }
        if (count != 0)
            collectNode(ramBase, node + 1, count);

        const u32 next = header & endOfChain;
        if (next == address)
            break;
        address = next;
    }
    endDma();
}

void gpuRecordDmaChain(const u32* ramBase, u32 address) {
    if (s_recordCount == recordCapacity)
        return;
    s_recordBase[s_recordCount] = ramBase;
    s_recordDma[s_recordCount] = address;
    ++s_recordCount;
}

void gpuRecordReset() {
    s_recordCount = 0;
}

void gpuRecordReplay() {
    for (s32 i = 0; i < s_recordCount; ++i)
        NEWGPU_dmaChain(s_recordBase[i], s_recordDma[i]);
}

} // namespace gpu
