#include "bios/bios.h"

#include "bios/calls.h"
#include "bios/events.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"
#include "common/config.h"
#include "core/instruction.h"

#include <algorithm>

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

constexpr u32 storedKernelAddress = resetVector + 0x40000;
constexpr u32 storedKernelSignature = 'H' | 'L' << 8 | 'E' << 16 | '1' << 24;

template <typename T>
void patch(u32 address, const T& value) {
    storeUnaligned(guestPatchable(address).data(), value);
}

void resetRecords() {
    kernel = {};
    interrupted.hooked = false;
}

// Addresses, lengths and file positions are bounded wherever they are used. These are not.
void checkRecords() {
    if (kernel.CurThread >= kernel.Thread.size())
        kernel.CurThread = 0;
    checkHeap();
    cards.ffile.back() = '\0';
    cards.nfile = std::max(cards.nfile, 1u);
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

void psxBiosRestoreState() {
    Config.hleBios = peekGuest<u32>(resetVector) == trapWord(Trap::bootstrap);
    buildCallTables();
    resetRecords();

    const auto stored = loadGuest<StoredKernel>(storedKernelAddress);
    if (!Config.hleBios || stored.signature != storedKernelSignature)
        return;
    interrupted = stored.interrupted;
    kernel = stored.kernel;
    cards = stored.cards;
    checkRecords();
}
