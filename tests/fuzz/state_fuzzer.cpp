// A state of the demo, damaged before compression, then loaded and run.
#include "fuzz/harness.h"

#include "cdrom/disc_boot.h"
#include "core/clocks.h"
#include "machine/state_file.h"
#include "support/state_layout.h"

#include <zlib.h>

namespace {

struct Range {
    std::size_t offset, size;
};

// Where a changed byte is more than data.
constexpr Range records[] = {
    {0, stateLayout::size},
    {stateLayout::ram + 0x10000, 0x2000},  // The demo's code.
    {stateLayout::rom, 4},                 // The ROM's first word,
    {stateLayout::rom + 0x9600, 32},       // the vertical blank's event,
    {stateLayout::rom + 0x40000, 2956},    // and the kernel's records.
    {stateLayout::page + 0x1070, 0xc0},    // Interrupts, DMA and counters.
    {stateLayout::registers, 936},         // The CPU,
    {stateLayout::registers + 0x288, 144}, // and its events.
    {stateLayout::gpu, 8},                 // The GPU.
    {stateLayout::spuLength, 4},           // The SPU's length.
    {stateLayout::serialPort + 256, 44},   // The serial port.
    {stateLayout::cdrom, 32},              // The CD-ROM controller: its head,
    {stateLayout::cdrom + 2360, 128},      // the fields after the sector,
    {stateLayout::cdrom + 35256, 16},      // those after the XA samples,
    {stateLayout::cdrom + 39356, 4},       // and the transfer position.
    {stateLayout::counters, 4},            // Counter 0.
    {stateLayout::mdec, 528},              // The MDEC.
};

Bytes stateOfTheDemo(const std::string& path) {
    const FuzzedMachine machine;
    setClockPercent(100);
    LoadCdrom();
    runGuest(30);
    SaveState(path.c_str());

    Bytes stream(stateLayout::size);
    gzFile file = gzopen(path.c_str(), "rb");
    gzread(file, stream.data(), static_cast<unsigned>(stream.size()));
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
    const std::size_t cut = input.take() == 0xff ? input.take<u16>() : 0;
    gzwrite(file, stream.data(), static_cast<unsigned>(stream.size() - cut));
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
