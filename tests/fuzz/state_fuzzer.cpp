// A state of the demo, damaged before compression, then loaded and run.
#include "fuzz/harness.h"

#include "cdrom/disc_boot.h"
#include "core/clocks.h"
#include "machine/state_file.h"

#include <zlib.h>

namespace {

constexpr u32 streamSize = 3830976;

struct Range {
    u32 offset, size;
};

// Where a changed byte is more than data.
constexpr Range records[] = {
    {0, streamSize},
    {36896 + 0x10000, 0x2000}, // The demo's code.
    {2134048, 4},              // The ROM's first word,
    {2134048 + 0x9600, 32},    // the vertical blank's event,
    {2134048 + 0x40000, 2956}, // and the kernel's records.
    {2658336 + 0x1070, 0xc0},  // Interrupts, DMA and counters.
    {2723872, 936},            // The CPU,
    {2723872 + 0x288, 144},    // and its events.
    {2724808, 8},              // The GPU.
    {3774416, 4},              // The SPU's length.
    {3774420 + 256, 44},       // The serial port.
    {3778816, 32},             // The CD-ROM controller: its head,
    {3778816 + 2360, 128},     // the fields after the sector,
    {3778816 + 35256, 16},     // those after the XA samples,
    {3778816 + 39356, 4},      // and the transfer position.
    {3822272, 4},              // Counter 0.
    {3826352, 528},            // The MDEC.
};

Bytes stateOfTheDemo(const std::string& path) {
    const FuzzedMachine machine;
    setClockPercent(100);
    LoadCdrom();
    runGuest(30);
    SaveState(path.c_str());

    Bytes stream(streamSize);
    gzFile file = gzopen(path.c_str(), "rb");
    gzread(file, stream.data(), streamSize);
    gzclose(file);
    return stream;
}

} // namespace

void fuzz(Input input) {
    const std::string path = fuzzFolder() / "state.svs";
    static const Bytes sound = stateOfTheDemo(path);

    Bytes stream = sound;
    for (int patches = input.take() % 32; patches > 0; --patches) {
        const Range range = input.oneOf(records);
        input.patch({&stream[range.offset], range.size});
    }
    gzFile file = gzopen(path.c_str(), "wb0");
    gzwrite(file, stream.data(), streamSize - (input.take() == 0xff ? input.take<u16>() : 0));
    gzclose(file);

    const FuzzedMachine machine;
    if (LoadState(path.c_str()) != 0)
        return;
    runGuest(2);

    // The demo uses little of what was loaded. Another guest takes over from it.
    mips::Code program;
    while (!input.empty())
        program += takeGuestStep(input);
    runGuestProgram(program, {}, 1);
}
