#include "bus/accessors.h"

#include "bus/io_map.h"
#include "core/translation_slots.h"

namespace {

// The BIOS isolates RAM through this register while it flushes the instruction cache.
constexpr u32 cacheControl = 0xfffe0130;
constexpr u32 cacheIsolate = 0x800;
constexpr u32 cacheIsolateTags = 0x804;
constexpr u32 cacheNormal = 0x1e988;

template <typename T>
constexpr u32 alignDown(u32 address) {
    return address & ~u32{sizeof(T) - 1};
}

template <typename T, auto readRegister>
u32 load(u32 address) {
    if (isIoRegister(address)) [[unlikely]]
        return static_cast<u32>(static_cast<T>(readRegister(alignDown<T>(address))));
    return static_cast<u32>(peekGuest<T>(address));
}

// Out of line, so that a store to RAM saves no registers for it.
template <typename T, auto writeRegister>
[[gnu::noinline]] void storeOutsideRam(u32 address, u32 value) {
    if (isIoRegister(address))
        writeRegister(alignDown<T>(address), static_cast<T>(value));
    else if (u8* const page = psxMemWLUT[pageOf(address)])
        alignedAt<T>(page + pageOffset<T>(address)) = static_cast<T>(value);
    else if constexpr (sizeof(T) == 4)
        psxMemWrite32_error(address, value);
}

template <typename T, auto writeRegister>
void store(u32 address, u32 value) {
    // Every writable page but RAM's has some of these bits in its address.
    constexpr u32 beyondRam = hardwarePage << 16;
    u8* const page = psxMemWLUT[pageOf(address)];
    if (!page || (address & beyondRam)) [[unlikely]]
        return storeOutsideRam<T, writeRegister>(address, value);
    alignedAt<T>(page + pageOffset<T>(address)) = static_cast<T>(value);
    ramTranslationSlot(address) = 0;
}

} // namespace

u32 psxMemRead8(u32 address) {
    return load<u8, psxHwRead8>(address);
}

u32 psxMemReadS8(u32 address) {
    return load<s8, psxHwRead8>(address);
}

u32 psxMemRead16(u32 address) {
    return load<u16, psxHwRead16>(address);
}

u32 psxMemReadS16(u32 address) {
    return load<s16, psxHwRead16>(address);
}

u32 psxMemRead32(u32 address) {
    return load<u32, psxHwRead32>(address);
}

void psxMemWrite8(u32 address, u32 value) {
    store<u8, psxHwWrite8>(address, value);
}

void psxMemWrite16(u32 address, u32 value) {
    store<u16, psxHwWrite16>(address, value);
}

void psxMemWrite32(u32 address, u32 value) {
    store<u32, psxHwWrite32>(address, value);
}

void psxMemWrite32_error(u32 address, u32 value) {
    if (alignDown<u32>(address) != cacheControl) {
        // A store to isolated RAM hits the instruction cache alone, and so do the translations.
        if (!mem_writeok)
            dropTranslation(address);
    } else if (value == cacheIsolate || value == cacheIsolateTags) {
        setRamWritable(false);
    } else if (value == cacheNormal) {
        setRamWritable(true);
    }
}
