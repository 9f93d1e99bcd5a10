#include "machine/state_file.h"

#include "bios/bios.h"
#include "bus/io_map.h"
#include "bus/root_counters.h"
#include "cdrom/controller.h"
#include "cdrom/mdec.h"
#include "common/file.h"
#include "core/cpu_core.h"
#include "core/registers.h"
#include "gpu/gpu.h"
#include "pad/serial_port.h"
#include "spu/spu.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr char PsxHeader[32] = "PSX STATE";
constexpr std::size_t reservedSize = 36864;

// No SPU's record, and nothing that follows the last piece, can reasonably be longer.
constexpr u32 longestForeignData = 2 << 20;

struct GzipCloser {
    void operator()(gzFile file) const { gzclose(file); }
};

using GzipFile = std::unique_ptr<gzFile_s, GzipCloser>;

// Saving writes the header. Reading tells whether it is a state file's: only its text counts.
bool freezeHeader(const StatePiece& piece) {
    char header[sizeof PsxHeader];
    std::ranges::copy(PsxHeader, header);
    piece.checkedValue(header);
    return std::string_view(header, sizeof header).starts_with(PsxHeader);
}

// The ROM carries the kernel's records, which a check must see before a load begins.
bool freezeRom(const StatePiece& piece) {
    std::vector<u8> copy(piece.checking() ? romSize : 0);
    const std::span<u8> rom = piece.checking() ? std::span(copy) : std::span(psxR, romSize);
    piece.checkedBytes(rom);
    return piece.saving() || psxBiosStateIsSound(rom);
}

void freezeGpu(const StatePiece& piece) {
    const auto record = std::make_unique<GPUFreeze>();
    record->version = gpuFreezeVersion;
    if (piece.saving())
        GPU_freeze(true, record.get());
    piece.value(*record);
    if (piece.loading())
        GPU_freeze(false, record.get());
}

bool freezeSpu(const StatePiece& piece) {
    SPUFreeze_t head = {};
    if (piece.saving())
        SPU_freeze(spuFreezeAskSize, &head);
    piece.checkedValue(head.size);
    if (head.size > longestForeignData)
        return false;

    std::vector<SPUFreeze_t> record(head.size / sizeof head + 1);
    if (piece.saving())
        SPU_freeze(freezeSave, record.data());
    piece.bytes({reinterpret_cast<u8*>(record.data()), head.size});
    if (piece.loading())
        SPU_freeze(freezeLoad, record.data());
    return true;
}

bool hasError(gzFile file) {
    int error = Z_OK;
    gzerror(file, &error);
    return error != Z_OK;
}

// zlib checks a stream's checksum only when a read passes its end.
bool endsSoundly(gzFile file) {
    if (gzeof(file))
        return false; // A piece has passed it already.
    StatePiece(file, freezeCheck).filler(longestForeignData);
    return gzeof(file) && !hasError(file);
}

// The whole stream in the file's order. Saving, loading and checking all walk it, so that a check
// refuses whatever would make a load fail.
bool freezeStateFile(gzFile file, int mode) {
    const StatePiece piece(file, mode);
    if (!freezeHeader(piece))
        return false;
    if (!piece.checking())
        releaseCounters();
    piece.filler(reservedSize);
    piece.bytes({psxM, ramSize});
    if (!freezeRom(piece))
        return false;
    piece.bytes({psxH, pageSize});
    piece.value(*psxRegs);
    freezeGpu(piece);
    if (!freezeSpu(piece))
        return false;
    for (const auto freeze : {sioFreeze, cdrFreeze, psxHwFreeze, psxRcntFreeze, mdecFreeze})
        freeze(file, mode);
    return piece.saving() || endsSoundly(file);
}

bool writeStateFile(const File& file) {
    // The stream gets a descriptor of its own, since closing it is what writes its last bytes.
    GzipFile stream(gzdopen(dup(fileno(file.get())), "wb"));
    return stream && freezeStateFile(stream.get(), freezeSave) && !hasError(stream.get()) &&
           gzclose(stream.release()) == Z_OK;
}

GzipFile openStateFile(const char* path) {
    return GzipFile(gzopen(path, "rb"));
}

} // namespace

int SaveState(const char* path) {
    psxBiosStoreState();
    return writeWholeFile(path, writeStateFile) ? 0 : -1;
}

int LoadState(const char* path) {
    const GzipFile stream = openStateFile(path);
    if (!stream)
        return -1;
    psxCpu->Reset();
    // Nothing else changes unless the whole file reads back.
    if (!freezeStateFile(stream.get(), freezeCheck) || gzrewind(stream.get()) != 0 ||
        !freezeStateFile(stream.get(), freezeLoad))
        return -1;
    psxRegs->gpr[reg::zero] = 0;
    psxBiosRestoreState();
    return 0;
}

int VerifyState(const char* path) {
    const GzipFile stream = openStateFile(path);
    return stream && freezeStateFile(stream.get(), freezeCheck) ? 0 : -1;
}

int CheckState(const char* path) {
    const GzipFile stream = openStateFile(path);
    if (!stream)
        return -1;
    psxCpu->Reset();
    return freezeHeader(StatePiece(stream.get(), freezeCheck)) ? 0 : -1;
}
