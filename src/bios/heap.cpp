// The guest's heap: a chain of chunks in RAM that only grows, since no call frees one.
#include "bios/calls.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"

#include <algorithm>

namespace bios {
namespace {

// The window in which chunks are linked and handed out.
constexpr u32 cachedRam = 0x80000000;

constexpr u32 chunkFree = 0;
constexpr u32 chunkInUse = 1;

// The header of a chunk, with its data right behind.
struct HeapChunk {
    u32 status;
    u32 size; // Counts no headers, so the last chunk claims more room than there is.
    u32 next;
    u32 prev;
};

constexpr u32 headerSize = sizeof(HeapChunk);

bool fitsInHeap(u32 address, u64 size) {
    return address + size <= kernel.heapEnd;
}

// Links lead upwards. One that does not has been overwritten, and could lead round in a circle.
u32 lastChunk() {
    for (u32 address = kernel.heap_addr; fitsInHeap(address, headerSize);) {
        const u32 next = loadGuest<HeapChunk>(address).next;
        if (next == 0)
            return address;
        if (next < address + headerSize)
            break;
        address = next;
    }
    return noAddress;
}

} // namespace

void psxBios_InitHeap() {
    const u32 offset = a0 % ramSize;
    const u32 size = offset + a1 >= ramSize ? ramSize - 4 - offset : a1;
    storeGuest(a0, HeapChunk{chunkFree, size, 0, 0});
    kernel.heap_addr = isRamAddress(a0) ? cachedRam + offset : noAddress;
    kernel.heapEnd = cachedRam + offset + std::min(size, ramSize - offset);
}

void psxBios_malloc() {
    v0 = 0;
    // Whole words, so that the next block is aligned like this one.
    const u64 size = (u64{a0} + 3) & ~u64{3};
    const u32 address = lastChunk();
    auto chunk = loadGuest<HeapChunk>(address);
    if (!fitsInHeap(address, headerSize + size) || chunk.status == chunkInUse || chunk.size < size)
        return;

    const HeapChunk rest = {chunk.status, chunk.size - static_cast<u32>(size), 0, address};
    chunk.status = chunkInUse;
    chunk.size = static_cast<u32>(size);
    v0 = address + headerSize;
    if (fitsInHeap(v0 + chunk.size, headerSize)) {
        chunk.next = v0 + chunk.size;
        storeGuest(chunk.next, rest);
    }
    storeGuest(address, chunk);
}

void checkHeap(GameRecords& records) {
    const bool inRam = records.heap_addr >= cachedRam && records.heapEnd <= cachedRam + ramSize;
    if (!inRam)
        records.heap_addr = noAddress;
}

} // namespace bios
