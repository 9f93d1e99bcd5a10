#include "cdrom/iso9660.h"

#include "cdrom/disc_image.h"
#include "common/bits.h"
#include "common/file_name.h"

#include <optional>

namespace {

constexpr u32 rootRecordOffset = 156; // In the volume descriptor.

// A directory record begins with its length.
constexpr u32 extentOffset = 2;
constexpr u32 sizeOffset = 10;
constexpr u32 flagsOffset = 25;
constexpr u32 nameLengthOffset = 32;
constexpr u32 nameOffset = 33;
constexpr u8 flagDirectory = 0x02;

// Room for some 40,000 names along a path. It keeps false sizes from having the whole disc read.
constexpr u32 searchSectorLimit = 1024;

struct Entry {
    u32 sector;
    u32 size;
    bool isDirectory;
    u32 nameLength;
};

Entry entryOf(std::span<const u8> record) {
    return {loadUnaligned<u32>(&record[extentOffset]), loadUnaligned<u32>(&record[sizeOffset]),
            (record[flagsOffset] & flagDirectory) != 0, record[nameLengthOffset]};
}

bool beginsWith(std::string_view text, std::string_view start) {
    return equalIgnoringCase(text.substr(0, start.size()), start);
}

// The file that `path` names in one sector of a directory, or the directory that it leads through.
std::optional<Entry> findInSector(std::span<const u8> records, std::string_view path) {
    // No record crosses into the next sector: zeros pad this one. A broken record ends it too.
    while (records.size() > nameOffset) {
        const u32 length = records[0];
        const Entry entry = entryOf(records);
        if (length > records.size() || nameOffset + entry.nameLength > length)
            break;
        const std::string_view name(reinterpret_cast<const char*>(&records[nameOffset]),
                                    entry.nameLength);
        if (entry.isDirectory ? beginsWith(path, name) && path.substr(name.size()).starts_with('\\')
                              : beginsWith(name, path))
            return entry;
        records = records.subspan(length);
    }
    return std::nullopt;
}

} // namespace

std::span<const u8> readSectorData(u32 sector) {
    if (sector > lastSector || CDR_readTrack(positionOf(sector)) != 0)
        return {};
    return {CDR_getBuffer() + sectorDataOffset, sectorDataSize};
}

FileSearch GetCdromFile(std::string_view name) {
    const auto descriptor = readSectorData(volumeDescriptorSector);
    if (descriptor.empty())
        return {FileSearch::unreadable};

    // What is left to search of the directory in hand.
    Entry directory = entryOf(descriptor.subspan(rootRecordOffset));
    for (u32 searched = 0; searched < searchSectorLimit; ++searched) {
        const auto records = readSectorData(directory.sector);
        if (records.empty())
            return {FileSearch::unreadable};

        if (const auto entry = findInSector(records, name)) {
            if (!entry->isDirectory)
                return {FileSearch::found, entry->sector};
            directory = *entry;
            name.remove_prefix(entry->nameLength + 1);
        } else if (directory.size > sectorDataSize) {
            ++directory.sector;
            directory.size -= sectorDataSize;
        } else {
            break;
        }
    }
    return {FileSearch::missing};
}
