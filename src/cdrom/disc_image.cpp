/*
 * Keeps one raw sector of the image in memory and reads or inflates another when a different
 * position is asked for. CDR_open picks the format from the file name and, for a compressed image,
 * loads the index before it opens the image itself. The buffer and cdlastsector change together,
 * so that a failed read can't pass for a cached sector.
 */
#include "cdrom/disc_image.h"

#include "common/bits.h"
#include "common/config.h"
#include "common/file.h"
#include "common/file_name.h"
#include "platform/gp2x.h"
#include "platform/messages.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <zlib.h>

namespace {

enum class ImageKind { raw = 0, z = 1, qvk = 3 };

// No position gives this number, so the first request after forgetSector goes to the file.
constexpr s32 noSector = 0x7fffffff;
constexpr u32 longestStream = 2608;

const char* IsoFile = nullptr;
ImageKind fmode = ImageKind::raw;
File cdHandle;

// The index of a compressed image, read whole. Entry n describes sector n and begins with the
// offset (u32) and the length (u16) of its stream in the image file.
struct CompressedImageTable {
    std::unique_ptr<u8[]> entries;
    u32 sectors = 0;
};

CompressedImageTable Ztable;

// Aligned for the sake of the copies in and out.
alignas(u32) std::array<u8, rawSectorSize> cdbuffer;
const u8* cdlastbuffer = cdbuffer.data(); // The current sector.
s32 cdlastsector = noSector;

ImageKind kindOf(const char* path) {
    if (hasSuffix(path, ".z"))
        return ImageKind::z;
    return hasSuffix(path, ".qvk") ? ImageKind::qvk : ImageKind::raw;
}

// Depends on fmode, which must be set before the index is loaded. Only the first 6 bytes of an
// entry are used in either format.
u32 indexEntrySize() {
    return fmode == ImageKind::z ? 6 : 10;
}

bool readAt(const File& file, off_t offset, std::span<u8> bytes) {
    return fseeko(file.get(), offset, SEEK_SET) == 0 &&
           std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

bool loadIndex() {
    const std::string path = std::string(IsoFile) + ".table";
    const File index = openFile(path.c_str(), "rb");
    if (!index || fseeko(index.get(), 0, SEEK_END) != 0)
        return false;

    // Entries that no position can name would only take up memory.
    const off_t useful = off_t{lastSector + 1} * indexEntrySize();
    // A failed ftello gives -1, which the clamp turns into an empty index. Every sector then
    // counts as absent.
    const auto length = static_cast<u32>(std::clamp<off_t>(ftello(index.get()), 0, useful));
    Ztable.entries.reset(new (std::nothrow) u8[length]);
    if (!Ztable.entries) {
        SysPrintf("Error loading %s", path.c_str());
        gp2x_timer_delay(3000);
        SysPrintf("Couldn't allocate %ld bytes", static_cast<long>(length));
        gp2x_timer_delay(3000);
        return false;
    }
    // Rounds down, so a cut-off last entry is never looked up: 20 bytes of 6-byte entries make 3
    // sectors.
    Ztable.sectors = length / indexEntrySize();
    return readAt(index, 0, {Ztable.entries.get(), length});
}

// A plain sequence of raw sectors.
bool readDiscImageFile(s32 sector) {
    return readAt(cdHandle, off_t{sector} * rawSectorSize, cdbuffer);
}

// Each sector a zlib stream of its own, wherever the index says.
bool readCompressedDiscImage(u32 sector) {
    if (sector >= Ztable.sectors)
        return false;
    const u8* const entry = &Ztable.entries[sector * indexEntrySize()];
    const u32 length = loadUnaligned<u16>(entry + 4);
    u8 stream[longestStream];
    // The length can be as high as 65535, so it is checked before anything is read into the stack
    // buffer.
    if (length > longestStream || !readAt(cdHandle, loadUnaligned<u32>(entry), {stream, length}))
        return false;

    // Holds the room in the buffer on entry and the bytes produced on return. A stream that needs
    // more than a raw sector is an error too.
    uLongf inflated = cdbuffer.size();
    if (const int error = uncompress(cdbuffer.data(), &inflated, stream, length); error != Z_OK) {
        std::printf("uncompress error %d !\n", error);
        std::fflush(stdout);
        gp2x_leave(EXIT_FAILURE);
    }
    // Clears what the previous sector left behind a shorter one.
    std::fill(cdbuffer.begin() + inflated, cdbuffer.end(), 0);
    return true;
}

bool fetchSector(s32 sector) {
    // Positions before 00:02:00 give negative numbers, which must not reach the cast to u32 below.
    if (!cdHandle || sector < 0)
        return false;
    if (fmode == ImageKind::raw)
        return readDiscImageFile(sector);
    return readCompressedDiscImage(static_cast<u32>(sector));
}

void forgetSector() {
    cdbuffer.fill(0);
    cdlastsector = noSector;
}

} // namespace

int CDR_init() {
    return 0;
}

int CDR_open() {
    // Opening again keeps the open file but drops the cached sector.
    forgetSector();
    if (cdHandle)
        return 0;

    IsoFile = packfile;
    if (!IsoFile)
        return -1;
    fmode = kindOf(IsoFile);
    if (fmode == ImageKind::raw || loadIndex()) {
        cdHandle = openFile(IsoFile, "rb");
        if (cdHandle)
            return 0;
        SysPrintf("Error loading %s\n", IsoFile);
        gp2x_timer_delay(1000);
    }
    // Also frees an index that was loaded before the image failed to open.
    CDR_close();
    return -1;
}

int CDR_close() {
    cdHandle.reset();
    Ztable = {};
    forgetSector();
    return 0;
}

int CDR_shutdown() {
    return 0;
}

int CDR_readTrack(DiscPosition position) {
    const s32 sector = sectorAt(position);
    if (sector != cdlastsector && !fetchSector(sector)) {
        // A failed read may have overwritten part of the buffer, so the sector cached before is
        // lost as well.
        forgetSector();
        return -1;
    }
    cdlastsector = sector;
    cdlastbuffer = cdbuffer.data();
    return 0;
}

// The pointer stays the same from sector to sector, and the next CDR_readTrack can replace the
// bytes behind it.
const u8* CDR_getBuffer() {
    return cdlastbuffer + sectorSyncSize;
}

int CDR_getTN(u8 (&tracks)[2]) {
    tracks[0] = tracks[1] = 1;
    return 0;
}

int CDR_getTD(u8, u8 (&start)[3]) {
    start[0] = 0;
    start[1] = leadInSeconds;
    start[2] = 0;
    return 0;
}

int CDR_getStatus(CdrStat* status) {
    // Only this field is written; the others keep what the caller had in them.
    status->status = 0;
    return 0;
}

int CDR_play(DiscPosition) {
    return 0;
}

int CDR_stop() {
    return 0;
}
