/*
 * Allocates the guest's memory and fills the page tables through which it is reached. psxMemInit
 * has to run first, since psxMemReset writes through the pointers that it sets. The span functions
 * look an address up in the read table, so all mirrors of RAM lead to the same bytes.
 */
#include "core/memory.h"

#include "common/config.h"
#include "common/file.h"
#include "platform/gp2x.h"
#include "platform/messages.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace {

// `base` refers to the global pointer that other code reads, while `storage` owns the bytes.
struct Region {
    u8*& base;
    u32 size;
    std::unique_ptr<u8[]> storage = nullptr;
};

Region regions[] = {
    {psxM, ramSize}, {psxH, pageSize}, {psxP, pageSize}, {psxR, romSize}, {psxNULLread, pageSize},
};

bool isRomPage(u32 page) {
    // Unsigned, so pages below romPage wrap to large values: only 0xbfc0 to 0xbfc7 pass.
    return page - romPage < romSize / pageSize;
}

// From an address to the end of the buffer that the read table puts it in.
std::span<u8> restOfRegion(u32 address) {
    const u32 page = pageOf(address);
    u8* const base = psxMemRLUT[page];
    u8* const first = base + pageOffset(address);
    // These three buffers are one page long. RAM and ROM entries point inside larger ones, so
    // their end is that of the whole buffer: 0x801ffff0 has 16 bytes left.
    if (base == psxH || base == psxP || base == psxNULLread)
        return {first, base + pageSize};
    return {first, isRomPage(page) ? psxR + romSize : psxM + ramSize};
}

void loadBiosImage() {
    const std::string path = std::string(Config.biosDir) + Config.biosName;
    if (const File image = openFile(path.c_str(), "rb")) {
        // A short image leaves the rest of the ROM zero.
        std::ignore = std::fread(psxR, 1, romSize, image.get());
        return;
    }
    SysPrintf("BIOS NOT FOUND: %s", path.c_str());
    gp2x_timer_delay(2000);
    // While this stays set, later resets do not look for the image.
    Config.hleBios = 1;
}

} // namespace

int psxMemInit() {
    for (Region& region : regions) {
        region.storage.reset(new (std::nothrow) u8[region.size]());
        region.base = region.storage.get();
        if (!region.base) {
            SysPrintf("Error allocating memory");
            return -1;
        }
    }

    // Must come before the mappings, which replace single entries. The ROM is entered in the read
    // table only, so stores to it are dropped.
    psxMemRLUT.fill(psxNULLread);
    forEachRamPage([](u32 page, u32 offset) { psxMemRLUT[page] = psxM + offset; });
    for (u32 offset = 0; offset < romSize; offset += pageSize)
        psxMemRLUT[romPage + pageOf(offset)] = psxR + offset;
    psxMemRLUT[expansionPage] = psxMemWLUT[expansionPage] = psxP;
    psxMemRLUT[hardwarePage] = psxMemWLUT[hardwarePage] = psxH;
    setRamWritable(true);
    return 0;
}

void psxMemReset() {
    std::fill_n(psxM, ramSize, u8{0});
    std::fill_n(psxP, pageSize, u8{0});
    std::fill_n(psxR, romSize, u8{0});
    if (!Config.hleBios)
        loadBiosImage();
}

void psxMemShutdown() {
    for (Region& region : regions) {
        region.storage.reset();
        region.base = nullptr;
    }
}

void setRamWritable(bool writable) {
    mem_writeok = writable;
    forEachRamPage(
        [=](u32 page, u32 offset) { psxMemWLUT[page] = writable ? psxM + offset : nullptr; });
}

std::span<const u8> guestReadable(u32 address) {
    return restOfRegion(address);
}

std::span<u8> guestWritable(u32 address) {
    return isRomPage(pageOf(address)) ? std::span<u8>() : guestPatchable(address);
}

std::span<u8> guestPatchable(u32 address) {
    return psxMemRLUT[pageOf(address)] == psxNULLread ? std::span<u8>() : restOfRegion(address);
}
