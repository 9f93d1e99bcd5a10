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
    piece.value(head.size);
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

// Everything after the header, in the file's order.
bool freezeMachine(gzFile file, int mode) {
    const StatePiece piece(file, mode);
    releaseCounters();
    piece.filler(reservedSize);
    piece.bytes({psxM, ramSize});
    piece.bytes({psxR, romSize});
    piece.bytes({psxH, pageSize});
    piece.value(*psxRegs);
    freezeGpu(piece);
    if (!freezeSpu(piece))
        return false;
    for (const auto freeze : {sioFreeze, cdrFreeze, psxHwFreeze, psxRcntFreeze, mdecFreeze})
        freeze(file, mode);
    return true;
}

bool hasError(gzFile file) {
    int error = Z_OK;
    gzerror(file, &error);
    return error != Z_OK;
}

bool writeStateFile(const File& file) {
    // The stream gets a descriptor of its own, since closing it is what writes its last bytes.
    GzipFile stream(gzdopen(dup(fileno(file.get())), "wb"));
    if (!stream)
        return false;
    gzwrite(stream.get(), PsxHeader, sizeof PsxHeader);
    return freezeMachine(stream.get(), freezeSave) && !hasError(stream.get()) &&
           gzclose(stream.release()) == Z_OK;
}

// Reads the header, and tells whether it is a state file's.
bool readsHeader(gzFile file) {
    char header[sizeof PsxHeader];
    StatePiece(file, freezeLoad).value(header);
    return std::string_view(header, sizeof header).starts_with(PsxHeader);
}

// Positioned after the header; null for what is no state file.
GzipFile openStateFile(const char* path) {
    GzipFile stream(gzopen(path, "rb"));
    if (!stream)
        return nullptr;
    psxCpu->Reset();
    return readsHeader(stream.get()) ? std::move(stream) : nullptr;
}

// The SPU's length follows the header, the reserved block, memory, the CPU and the GPU.
constexpr std::size_t spuLengthPlace = sizeof PsxHeader + reservedSize + ramSize + romSize +
                                       pageSize + sizeof(CpuRegisterFile) + sizeof(GPUFreeze);

// zlib checks a stream's checksum only when a read passes its end.
bool endsSoundly(gzFile file) {
    if (gzeof(file))
        return false; // A piece has passed it already.
    StatePiece(file, freezeLoad).filler(longestForeignData);
    return gzeof(file) && !hasError(file);
}

} // namespace

int SaveState(const char* path) {
    psxBiosStoreState();
    return writeWholeFile(path, writeStateFile) ? 0 : -1;
}

int LoadState(const char* path) {
    const GzipFile stream = openStateFile(path);
    if (!stream || !freezeMachine(stream.get(), freezeLoad) || !endsSoundly(stream.get()))
        return -1;
    psxRegs->gpr[reg::zero] = 0;
    psxBiosRestoreState();
    return 0;
}

int VerifyState(const char* path) {
    const GzipFile stream(gzopen(path, "rb"));
    if (!stream)
        return -1;
    if (!readsHeader(stream.get()))
        return -1;
    const StatePiece piece(stream.get(), freezeLoad);
    piece.filler(spuLengthPlace - sizeof PsxHeader);
    u32 spuLength = 0;
    piece.value(spuLength);
    if (gzeof(stream.get()) || spuLength > longestForeignData)
        return -1;
    // The SPU's record, the devices' pieces and the stream's end: a file cut short or damaged
    // anywhere fails its length or its checksum.
    piece.filler(spuLength);
    return endsSoundly(stream.get()) ? 0 : -1;
}

int CheckState(const char* path) {
    return openStateFile(path) ? 0 : -1;
}
