#include "pad/memory_card.h"

#include "common/file.h"
#include "platform/messages.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The card file: the image, which other programs put behind a header of their own. Only the size
// of the file tells.
struct McdImageFile {
    File file;

    // Negative when the file cannot be measured.
    off_t imageStart() const {
        constexpr off_t headerSizes[] = {64, 3904};
        struct stat status;
        if (fstat(fileno(file.get()), &status) != 0)
            return -1;
        const off_t extra = status.st_size - off_t{cardSize};
        return std::ranges::count(headerSizes, extra) ? extra : 0;
    }
};

bool readImage(const char* path, CardImage& image) {
    const McdImageFile card = {openFile(path, "rb")};
    return card.file &&
           pread(fileno(card.file.get()), image.data(), cardSize, card.imageStart()) >= 0;
}

// In one system call: a stream would cut it up, and a killed process could leave half a sector.
bool writeAt(const File& file, off_t position, std::span<const u8> bytes) {
    return pwrite(fileno(file.get()), bytes.data(), bytes.size(), position) == std::ssize(bytes);
}

bool updateFile(const char* path, u32 offset, std::span<const u8> bytes) {
    const McdImageFile card = {openFile(path, "r+b")};
    const off_t start = card.file ? card.imageStart() : -1;
    return start >= 0 && writeAt(card.file, start + offset, bytes) &&
           fsync(fileno(card.file.get())) == 0;
}

// A file that merely cannot be opened is not missing, and must not be replaced.
bool isMissing(const char* path) {
    struct stat status;
    return lstat(path, &status) != 0 && errno == ENOENT;
}

} // namespace

void LoadMcd(int card, char (&path)[pathSize]) {
    if (path[0] == '\0')
        std::snprintf(path, pathSize, "/mnt/sd/mcd00%d.mcr", card);
    if (!readImage(path, card == 1 ? Mcd1Data : Mcd2Data))
        SysPrintf("Failed loading MemCard %s\n", path);
}

void LoadMcds(char (&path1)[pathSize], char (&path2)[pathSize]) {
    LoadMcd(1, path1);
    LoadMcd(2, path2);
}

bool SaveMcd(const char* path, const CardImage& image, u32 offset, u32 size) {
    const auto create = [&](const File& file) { return writeAt(file, 0, image); };
    const bool saved = isMissing(path)
                           ? writeWholeFile(path, create)
                           : updateFile(path, offset, std::span(image).subspan(offset, size));
    if (!saved)
        SysPrintf("Failed saving MemCard %s\n", path);
    return saved;
}

std::span<u8> MemoryCard::sector(u32 number) const {
    if (number >= cardSectorCount)
        return {};
    return std::span(image).subspan(number * cardSectorSize, cardSectorSize);
}

bool MemoryCard::write(u32 offset, std::span<const u8> bytes) const {
    std::ranges::copy(bytes, image.begin() + offset);
    return SaveMcd(path, image, offset, static_cast<u32>(bytes.size()));
}

u8 cardChecksum(std::span<const u8> bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), u8{0}, std::bit_xor<u8>());
}
