// Loading executables from the disc, starting them, and coming back from them.
#include "bios/calls.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"
#include "cdrom/disc_boot.h"
#include "core/cpu_core.h"

#include <cstdio>
#include <optional>

namespace bios {
namespace {

constexpr u32 loadExecRecord = 0xf000;
constexpr std::size_t longestName = 255;

std::optional<ExecRecord> load(u32 nameAddress) {
    const std::string_view text = stringAt(nameAddress);
    if (text.size() > longestName)
        return std::nullopt;
    char name[longestName + 1] = {};
    text.copy(name, text.size());

    EXE_HEADER header;
    const bool loaded = LoadCdromFile(name, &header) == 0;
    // The text may lie over code that has run, and LoadExec leaves the guest no chance to flush.
    psxBios_FlushCache();
    return loaded ? std::optional(header.exec) : std::nullopt;
}

void start(u32 recordAddress, u32 argc, u32 argv) {
    auto record = loadGuest<ExecRecord>(recordAddress);
    record.savedSp = sp;
    record.savedFp = fp;
    record.savedGp = gp;
    record.savedRa = ra;
    record.savedS0 = s0;
    storeGuest(recordAddress, record);

    if (record.s_addr != 0)
        sp = fp = record.s_addr + record.s_size;
    gp = record.gp0;
    s0 = recordAddress;
    a0 = argc;
    a1 = argv;
    ra = execReturn;
    pc = record.pc0;
}

} // namespace

void psxBios_Load() {
    const auto record = load(a0);
    if (record)
        storeGuest(a1, *record);
    v0 = record.has_value();
}

void psxBios_Exec() {
    start(a0, a1, a2);
}

void psxBios_LoadExec() {
    auto record = load(a0);
    v0 = record.has_value();
    if (!record)
        return;
    record->s_addr = a1;
    record->s_size = a2;
    storeGuest(loadExecRecord, *record);
    a2 = 0;
    start(loadExecRecord, 0, 0);
}

// Translations are this machine's instruction cache.
void psxBios_FlushCache() {
    psxCpu->Clear(0, ramSize / 4);
}

// The disc's file system needs no driver here.
void psxBios__96_init() {}
void psxBios__96_remove() {}

void hleBootstrap() {
    LoadCdrom();
    psxBios_FlushCache();
}

// The program has kept s0, as every function does, and that leads back to its record.
void hleExecRet() {
    const auto record = loadGuest<ExecRecord>(s0 & ~3u);
    std::printf("ExecRet %x: %x\n", s0, record.savedRa);
    sp = record.savedSp;
    fp = record.savedFp;
    gp = record.savedGp;
    s0 = record.savedS0;
    v0 = 1;
    pc = ra = record.savedRa;
}

} // namespace bios
