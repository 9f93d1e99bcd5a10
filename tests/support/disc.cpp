/*
 * Builds PlayStation executables and disc images in memory, and puts an image in the emulated
 * drive. makeDisc appends the files to a volume of 2048-byte sectors, then the directories that
 * point to them, and fills in the descriptor last, when the root's place is known. makeRawImage
 * then wraps each sector. InsertedDisc writes the result to a file and opens it through packfile
 * and CDR_open.
 */
#include "support/disc.h"

#include "cdrom/disc_image.h"
#include "common/bits.h"
#include "common/config.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

void padToSector(Bytes& bytes) {
    // Rounds up: 1 byte becomes a whole sector, while 0 bytes and exact multiples stay as they
    // are.
    bytes.resize((bytes.size() + sectorDataSize - 1) / sectorDataSize * sectorDataSize);
}

// The size is in bytes and leaves out the padding of the last sector.
struct Extent {
    u32 sector;
    u32 size;
};

Extent append(Bytes& volume, const Bytes& contents) {
    // The place is taken before the insertion and is right only while the volume is a whole number
    // of sectors, which the padding below restores for the next call.
    const Extent extent = {static_cast<u32>(volume.size() / sectorDataSize),
                           static_cast<u32>(contents.size())};
    volume.insert(volume.end(), contents.begin(), contents.end());
    padToSector(volume);
    return extent;
}

// Only the little-endian copies of the numbers are filled in.
void addRecord(Bytes& directory, std::string_view name, Extent extent, bool isDirectory) {
    // A record has 33 bytes before its name and an even length: MAIN.EXE;1 gives 44, a name of one
    // byte 34.
    const std::size_t length = (33 + name.size() + 1) / 2 * 2;
    // A record may not cross a sector boundary, so one that does not fit starts the next sector.
    if (directory.size() % sectorDataSize + length > sectorDataSize)
        padToSector(directory);
    directory.resize(directory.size() + length);
    // Taken after the resize, which may move the bytes.
    u8* const record = &directory[directory.size() - length];
    record[0] = static_cast<u8>(length);
    storeUnaligned(record + 2, extent.sector);
    storeUnaligned(record + 10, extent.size);
    record[25] = isDirectory ? 2 : 0;
    record[32] = static_cast<u8>(name.size());
    std::ranges::copy(name, record + 33);
}

using PlacedFiles = std::vector<std::pair<std::string, Extent>>;

Extent appendDirectory(Bytes& volume, const PlacedFiles& files) {
    Bytes records;
    std::map<std::string, PlacedFiles> subdirectories;
    for (const auto& [path, extent] : files) {
        // Only the first folder is split off; the recursive call deals with the rest of the path.
        if (const std::size_t end = path.find('\\'); end != path.npos)
            subdirectories[path.substr(0, end)].emplace_back(path.substr(end + 1), extent);
        else
            addRecord(records, path + ";1", extent, false);
    }
    // Inner directories go into the volume first, since a record needs the extent of what it
    // names.
    for (const auto& [name, inner] : subdirectories)
        addRecord(records, name, appendDirectory(volume, inner), true);
    // Even an empty directory takes up one sector.
    records.resize(std::max<std::size_t>(records.size(), 1));
    padToSector(records);
    return append(volume, records);
}

} // namespace

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes makeExecutable(const std::vector<u32>& words, u32 address) {
    ExecRecord exec = {};
    exec.pc0 = exec.t_addr = address;
    return makeExecutable(words, exec);
}

Bytes makeExecutable(const std::vector<u32>& words, ExecRecord exec) {
    Bytes file(sectorDataSize + 4 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        storeUnaligned(&file[sectorDataSize + 4 * i], words[i]);
    padToSector(file);
    // Measured after the padding: three words give 2048, not 12.
    if (exec.t_size == 0)
        exec.t_size = static_cast<u32>(file.size() - sectorDataSize);
    storeUnaligned(file.data(), EXE_HEADER{{'P', 'S', '-', 'X', ' ', 'E', 'X', 'E'}, {}, exec});
    return file;
}

Bytes makeRawImage(std::span<const u8> data) {
    constexpr u8 mode = 2;
    constexpr u8 submodeData = 0x08;
    // A last part shorter than a sector is left out.
    const auto sectors = static_cast<u32>(data.size() / sectorDataSize);
    Bytes image(sectors * rawSectorSize);
    for (u32 sector = 0; sector < sectors; ++sector) {
        u8* const sync = &image[sector * rawSectorSize];
        u8* const header = sync + sectorSyncSize;
        // The first and last bytes of the sync field stay 0.
        std::fill(sync + 1, header - 1, 0xff);
        storeUnaligned(header, toBcd(positionOf(sector)));
        header[3] = mode;
        // The subheader is stored twice, in bytes 4 to 7 and 8 to 11, with the submode third in
        // each.
        header[6] = header[10] = submodeData;
        std::copy_n(&data[sector * sectorDataSize], sectorDataSize, header + sectorDataOffset);
    }
    return image;
}

Bytes makeDisc(const std::vector<DiscFile>& files, std::string_view label) {
    Bytes volume(firstFileSector * sectorDataSize);
    PlacedFiles placed;
    for (const DiscFile& file : files)
        placed.emplace_back(file.path, append(volume, file.contents));
    Bytes root;
    // The root's name is a single zero byte, so its length has to be given; as a plain C string it
    // would be empty.
    addRecord(root, {"\0", 1}, appendDirectory(volume, placed), true);

    // Sector 16 holds the volume descriptor. The pointer is taken only now because appending may
    // move the volume.
    u8* const descriptor = &volume[16 * sectorDataSize];
    std::ranges::copy(std::string_view("\1CD001\1"), descriptor);
    std::fill_n(descriptor + 40, 32, ' ');
    // The label may have at most 32 characters, the width of the field filled with spaces above.
    std::ranges::copy(label, descriptor + 40);
    std::ranges::copy(root, descriptor + 156);
    return makeRawImage(volume);
}

Bytes makeBootDisc(const Bytes& executable, std::vector<DiscFile> files) {
    files.push_back({"SYSTEM.CNF", bytesOf("BOOT = cdrom:\\MAIN.EXE;1\r\n")});
    files.push_back({"MAIN.EXE", executable});
    return makeDisc(files);
}

InsertedDisc::InsertedDisc(std::string path, std::span<const u8> image) : path_(std::move(path)) {
    writeFile(path_, image);
    // Points into path_, so it holds only while this object lives and path_ is unchanged.
    packfile = path_.c_str();
    if (CDR_open() != 0)
        std::abort();
}

InsertedDisc::~InsertedDisc() {
    CDR_close();
    packfile = nullptr;
}
