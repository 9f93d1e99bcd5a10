#include "bios/bios.h"

#include "bios/calls.h"
#include "bios/events.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"
#include "common/config.h"
#include "core/instruction.h"

#include <algorithm>
#include <cstring>

using namespace bios;

namespace {

constexpr u32 trapWord(Trap trap) {
    return static_cast<u32>(Op::hle) << 26 | static_cast<u32>(trap);
}

constexpr u32 deviceTable = 0x160;
constexpr u32 cardDeviceName = 0x248;

struct KernelWord {
    u32 address;
    u32 value;
};

constexpr KernelWord kernelWords[] = {
    {resetVector, trapWord(Trap::bootstrap)},
    {0xa0, trapWord(Trap::a0Call)},
    {0xb0, trapWord(Trap::b0Call)},
    {0xc0, trapWord(Trap::c0Call)},
    {execReturn, trapWord(Trap::execRet)},

    // What games read of the console's kernel: two entries of the call tables, and the address,
    // size and first name of the table of devices.
    {guestC0Table + 4 * 6, 0x0c80},
    {guestB0Table, 0x43d0},
    {0x150, deviceTable},
    {0x154, 0x320},
    {deviceTable, cardDeviceName},
    {cardDeviceName, 'b' | 'u' << 8},
};

// Routines of the console's kernel that games call by address. Here they just return.
constexpr u32 emptyRoutines[] = {0x0000, 0x07a0, 0x0884, 0x0894, 0x0898, 0x4c54, 0x4c58};

// The kernel's records in a state file: in the ROM buffer, well past the event tables.
struct StoredKernel {
    u32 signature;
    InterruptedCode interrupted;
    GameRecords kernel;
    CardRecords cards;
};

static_assert(sizeof(StoredKernel) == 2956);

constexpr u32 storedKernelOffset = 0x40000;
constexpr u32 storedKernelAddress = resetVector + storedKernelOffset;
constexpr u32 storedKernelSignature = 'H' | 'L' << 8 | 'E' << 16 | '1' << 24;

// The ROM of a machine that runs this kernel begins with its trap word; a BIOS image's does not.
bool holdsKernel(std::span<const u8> rom) {
    return loadUnaligned<u32>(rom.data()) == trapWord(Trap::bootstrap);
}

StoredKernel storedIn(std::span<const u8> rom) {
    StoredKernel stored;
    std::memcpy(&stored, &rom[storedKernelOffset], sizeof stored);
    return stored;
}

template <typename T>
void patch(u32 address, const T& value) {
    storeUnaligned(guestPatchable(address).data(), value);
}

void resetRecords() {
    kernel = {};
    interrupted.hooked = false;
}

// Addresses, lengths and file positions are bounded wherever they are used. These are not, so
// they are put right; records that this kernel saved never need it.
bool mendRecords(StoredKernel& stored) {
    const StoredKernel before = stored;
    GameRecords& records = stored.kernel;
    if (records.CurThread >= records.Thread.size())
        records.CurThread = 0;
    checkHeap(records);
    stored.cards.ffile.back() = '\0';
    stored.cards.nfile = std::max(stored.cards.nfile, 1u);
    return std::memcmp(&before, &stored, sizeof stored) == 0;
}

} // namespace

void psxBiosInit() {
    buildCallTables();
    if (!Config.hleBios)
        return;
    closeAllEvents();
    resetRecords();
    for (const auto [address, value] : kernelWords)
        patch(address, value);
    for (const u32 address : emptyRoutines)
        patch(address, trapWord(Trap::dummy));
}

void psxBiosShutdown() {}

void psxBiosStoreState() {
    if (Config.hleBios)
        patch(storedKernelAddress, StoredKernel{storedKernelSignature, interrupted, kernel, cards});
}

bool psxBiosStateIsSound(std::span<const u8> rom) {
    if (!holdsKernel(rom))
        return true;
    StoredKernel stored = storedIn(rom);
    if (std::ranges::all_of(rom.subspan(storedKernelOffset, sizeof stored),
                            [](u8 byte) { return byte == 0; }))
        return true;
    return stored.signature == storedKernelSignature && mendRecords(stored);
}

void psxBiosRestoreState() {
    const std::span<const u8> rom(psxR, romSize);
    Config.hleBios = holdsKernel(rom);
    buildCallTables();
    resetRecords();

    StoredKernel stored = storedIn(rom);
    if (!Config.hleBios || stored.signature != storedKernelSignature)
        return;
    mendRecords(stored);
    interrupted = stored.interrupted;
    kernel = stored.kernel;
    cards = stored.cards;
}
