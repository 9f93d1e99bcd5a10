// A machine on the scripted device, just reset, with its files in a folder of its own.
#pragma once

#include "support/files.h"
#include "support/mips.h"

enum class Core { interpreter, recompiler };

class TestMachine {
public:
    static constexpr u32 programStart = 0x80010000;

    // The high-level BIOS is on, the GPU is started and the overlay is off. No other component is
    // started. A host without a recompiler runs the interpreter whichever core is asked for.
    explicit TestMachine(Core core = Core::interpreter);
    ~TestMachine();

    // Writes guest memory as the CPU would.
    static void place(u32 address, const mips::Code& words);

    // Runs the active core from pc until so many frames have ended.
    static void runFrames(u32 count);

    // Places the program at programStart and runs it to its end. False if it has not got there
    // within the frames given.
    static bool run(const mips::Code& program, u32 frameLimit = 10);

    TemporaryFolder folder;

private:
    static void forgetLastMachine();
};
