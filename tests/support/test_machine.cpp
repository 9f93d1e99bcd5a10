/*
 * Builds a machine in this process for tests that need no menu, and drives its CPU core directly.
 * Since the machine's state is global, the constructor first clears what an earlier test left,
 * then initialises and resets the machine, and the destructor shuts it down. Execution is stopped
 * through exit requests, either from the frame hook or before each block.
 */
#include "support/test_machine.h"

#include "bios/kernel.h"
#include "bus/accessors.h"
#include "common/config.h"
#include "core/clocks.h"
#include "core/cpu_core.h"
#include "gpu/gpu.h"
#include "machine/machine.h"
#include "pad/memory_card.h"
#include "pad/serial_port.h"
#include "support/scripted_device.h"

#include <cstdlib>

TestMachine::TestMachine(Core core) {
    openScriptedScreen();
    setDefaultConfig(folder.path());
    Config.hleBios = 1;
    Config.useInterpreter = core == Core::interpreter;
    displayFrameInfo = 0;
    forgetLastMachine();
    if (psxInit() != 0)
        std::abort();
    GPU_SelectPluggin(0);
    GPU_init();
    psxReset();
}

// What outlasts a game, and so a test, back as the program starts with it.
void TestMachine::forgetLastMachine() {
    setClockPercent(100);
    PsxCycleMult = 2.0f;
    Mcd1Data = Mcd2Data = {};
    bios::cards = {};
    // The last interrupt's registers outlast a game; whether a hook has taken over does not.
    bios::interrupted = {{}, 0, 0, bios::interrupted.hooked};
    sioWriteCtrl16(0);
    ModeReg = BaudReg = 0;
    GPU_IsInit = 0;
}

TestMachine::~TestMachine() {
    psxShutdown();
}

void TestMachine::place(u32 address, const mips::Code& words) {
    for (const u32 word : words) {
        psxMemWrite32(address, word);
        address += 4;
    }
}

void TestMachine::runFrames(u32 count) {
    const u32 last = scripted.frames + count;
    // The test's own hook still runs first, and is put back afterwards because the new one refers
    // to locals of this call.
    const auto outer = scripted.onFrame;
    scripted.onFrame = [&] {
        if (outer)
            outer();
        if (scripted.frames >= last)
            requestCpuExit();
    };
    psxCpu->Execute();
    scripted.onFrame = outer;
}

bool TestMachine::run(const mips::Code& program, u32 frameLimit) {
    const auto end = static_cast<u32>(programStart + 4 * program.size());
    // The program is followed by a jump to itself, with a nop in its delay slot, so pc stays at
    // `end` once reached. Three words put `end` at 0x8001000c.
    place(programStart, {program, mips::j(end), mips::nop});
    psxRegs->pc = programStart;

    // With an exit requested, Execute runs one block.
    for (const u32 last = scripted.frames + frameLimit; scripted.frames < last;) {
        requestCpuExit();
        psxCpu->Execute();
        if (psxRegs->pc == end)
            return true;
    }
    return false;
}
