/*
 * Finds a program and copies it into guest RAM, from the disc image or from a host file. On a
 * disc, SYSTEM.CNF leads to the boot file, whose first sector holds the ExecRecord and whose later
 * sectors hold the text. A span from readSectorData views the one buffer that disc reads share, so
 * it must be used or copied before the next read or search.
 */
#include "cdrom/disc_boot.h"

#include "cdrom/iso9660.h"
#include "common/config.h"
#include "common/file.h"
#include "core/cpu_core.h"
#include "core/memory.h"
#include "core/registers.h"
#include "platform/messages.h"

#include <algorithm>

namespace {

constexpr u32 defaultStack = 0x801fff00;
constexpr std::string_view whiteSpace = " \t\n\v\f\r";

// On text that is all white space the search gives npos, on which substr would throw. The clamp
// yields an empty view instead.
std::string_view skipWhiteSpace(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(whiteSpace), text.size()));
}

// The word that follows `prefix` at the start of the text, or nothing. As for scanf, a blank in
// the prefix stands for any amount of white space.
std::string_view wordAfter(std::string_view prefix, std::string_view text) {
    // A blank also matches no white space at all: "BOOT = cdrom:\" accepts
    // "BOOT=cdrom:\MAIN.EXE;1" and leaves MAIN.EXE;1. Letter case must agree.
    for (const char expected : prefix) {
        if (expected == ' ')
            text = skipWhiteSpace(text);
        else if (text.starts_with(expected))
            text.remove_prefix(1);
        else
            return {};
    }
    text = skipWhiteSpace(text);
    return text.substr(0, text.find_first_of(whiteSpace));
}

FileSearch findNamedAfter(std::string_view prefix, std::string_view text) {
    const std::string_view name = wordAfter(prefix, text);
    // GetCdromFile matches by prefix, so an empty name would find the first plain file it meets.
    return name.empty() ? FileSearch{FileSearch::missing} : GetCdromFile(name);
}

struct BootFile {
    FileSearch file;
    bool isEuropean = false; // As in SLES and SCES.
};

// The file that the BOOT line names, in the SYSTEM.CNF that begins at this sector.
BootFile findBootFile(u32 configSector) {
    const auto data = readSectorData(configSector);
    if (data.empty())
        return {{FileSearch::unreadable}};
    // A copy, since every search reads other sectors.
    char text[sectorDataSize + 1] = {};
    std::ranges::copy(data, text);

    // The longer form goes first, since the shorter one matches the same line but keeps the
    // backslash in the name.
    for (const std::string_view form : {"BOOT = cdrom:\\", "BOOT = cdrom:"}) {
        const FileSearch file = findNamedAfter(form, text);
        if (file.outcome != FileSearch::missing)
            return {file, wordAfter(form, text).find("ES") != std::string_view::npos};
    }
    return {{FileSearch::missing}};
}

FileSearch findConfig() {
    return GetCdromFile("SYSTEM.CNF;1");
}

bool readHeader(FileSearch file, EXE_HEADER& header) {
    if (file.outcome != FileSearch::found)
        return false;
    const auto data = readSectorData(file.sector);
    if (data.empty())
        return false;
    header = loadUnaligned<EXE_HEADER>(data.data());
    return true;
}

// As much of the range as lies in RAM, which is about to hold other code.
std::span<u8> claimRam(u32 address, u32 size) {
    if (!isRamAddress(address))
        return {};
    const auto bytes = guestWritable<u8>(address, size);
    // Counted in words, with the start rounded down and the end up: 5 bytes at 0x80010002 touch
    // the two words from 0x80010000.
    psxCpu->Clear(address & ~3u, static_cast<u32>(address % 4 + bytes.size() + 3) / 4);
    return bytes;
}

// Copies whole sectors, from the one after the header on.
bool loadText(u32 headerSector, const ExecRecord& exec) {
    if (exec.t_size > ramSize)
        return false;
    // A t_size of 5000 takes offsets 0, 2048 and 4096, so three sectors and 6144 bytes.
    for (u32 offset = 0; offset < exec.t_size; offset += sectorDataSize) {
        const auto data = readSectorData(headerSector + 1 + offset / sectorDataSize);
        if (data.empty())
            return false;
        const auto destination = claimRam(exec.t_addr + offset, sectorDataSize);
        std::copy_n(data.begin(), destination.size(), destination.begin());
    }
    return true;
}

void pointCpuAt(const ExecRecord& exec) {
    psxRegs->pc = exec.pc0;
    psxRegs->gpr[reg::gp] = exec.gp0;
    psxRegs->gpr[reg::sp] = exec.s_addr != 0 ? exec.s_addr : defaultStack;
}

bool readWhole(const File& file, std::span<u8> bytes) {
    // fread returns 0 for an item of no bytes, so an empty span has to count as read here.
    return bytes.empty() || std::fread(bytes.data(), bytes.size(), 1, file.get()) == 1;
}

} // namespace

int CheckCdrom() {
    const auto descriptor = readSectorData(volumeDescriptorSector);
    if (descriptor.empty())
        return -1;
    const auto identifier = descriptor.subspan(volumeIdentifierOffset, sizeof CdromLabel);
    std::ranges::fill(CdromLabel, 0);
    // Has to come before findConfig, whose reads overwrite the buffer that `identifier` views.
    std::copy(identifier.begin(), std::ranges::find(identifier, 0), CdromLabel);

    const FileSearch config = findConfig();
    const bool hasConfig = config.outcome == FileSearch::found;
    // Without a SYSTEM.CNF the outcome of its own search stands in: unreadable fails below, while
    // missing goes on as not European.
    const BootFile boot = hasConfig ? findBootFile(config.sector) : BootFile{config};
    if (boot.file.outcome == FileSearch::unreadable)
        return -1;
    if (hasConfig && boot.file.outcome == FileSearch::missing)
        return 0;

    if (Config.regionAuto)
        Config.pal = boot.isEuropean;
    // The id fills at most 9 of the label's 11 bytes, so the terminator still fits.
    if (CdromLabel[0] == ' ')
        *std::copy(CdromId, std::ranges::find(CdromId, 0), CdromLabel) = '\0';
    return 0;
}

int LoadCdrom() {
    // A BIOS image boots the disc by itself.
    if (!Config.hleBios) {
        psxRegs->pc = psxRegs->gpr[reg::ra];
        return 0;
    }

    const FileSearch config = findConfig();
    if (config.outcome == FileSearch::unreadable)
        return -1;
    // PSX.EXE is tried only when there is no SYSTEM.CNF, not when the file that its BOOT line
    // names is missing.
    const FileSearch file = config.outcome == FileSearch::found ? findBootFile(config.sector).file
                                                                : GetCdromFile("PSX.EXE;1");
    EXE_HEADER header;
    if (!readHeader(file, header))
        return -1;
    pointCpuAt(header.exec);
    return loadText(file.sector, header.exec) ? 0 : -1;
}

int LoadCdromFile(const char* name, EXE_HEADER* header) {
    const FileSearch file = findNamedAfter("cdrom:\\", name);
    return readHeader(file, *header) && loadText(file.sector, header->exec) ? 0 : -1;
}

int Load(const char* path) {
    std::memcpy(CdromId, "SLUS99999", sizeof CdromId);
    std::memcpy(CdromLabel, "SLUS_999.99", sizeof CdromLabel);

    const File file = openFile(path, "rb");
    if (!file) {
        SysMessage("Error opening file: %s", path);
        return 0;
    }
    u8 firstSector[sectorDataSize];
    if (!readWhole(file, firstSector) || std::memcmp(firstSector, "PS-X EXE", 8) != 0) {
        SysMessage("Not an executable: %s", path);
        return 0;
    }

    const ExecRecord exec = loadUnaligned<EXE_HEADER>(firstSector).exec;
    // The file position is already past the first sector, where the text begins. Text that does
    // not lie wholly in RAM is refused, whereas loadText copies the part that fits.
    const auto text = claimRam(exec.t_addr, exec.t_size);
    if (text.size() != exec.t_size || !readWhole(file, text)) {
        SysMessage("Error reading file: %s", path);
        return 0;
    }
    pointCpuAt(exec);
    return 1;
}

// Sector 16 gives 00:02:16, in plain numbers and not BCD.
void mmssdd(const u8* sector, DiscPosition* position) {
    *position = positionOf(loadUnaligned<u32>(sector));
}
