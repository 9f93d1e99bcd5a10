#include "machine/machine.h"

#include "bus/accessors.h"
#include "common/config.h"
#include "machine/state_file.h"
#include "support/machine_test.h"

#include <cstring>

using Machine = MachineTest;

TEST_F(Machine, AResetLeavesNothingOfTheGameBefore) {
    std::memset(psxRegs, 0xff, sizeof *psxRegs);
    for (const u32 address : {0x80100000u, 0x1f000000u, 0x1f800000u})
        psxMemWrite32(address, 1);

    psxReset();

    CpuRegisterFile expected = {};
    expected.pc = 0xbfc00000;
    expected.cp0[12] = 0x10900000;
    expected.cp0[15] = 2;
    EXPECT_EQ(std::memcmp(psxRegs, &expected, sizeof expected), 0);
    for (const u32 address : {0x80100000u, 0x1f000000u, 0x1f800000u})
        EXPECT_EQ(psxMemRead32(address), 0u);
}

TEST_F(Machine, ABiosImageRunsFromTheResetVectorUntilPcIsTheShellsAddress) {
    using namespace mips;
    // The ROM installs a shell and calls it through a mirror and past its first words, neither of
    // which ends the run, and marks the scratchpad before it jumps there.
    const Code shell = {nop, nop, jr(ra), nop};
    Code rom = li(s0, 0x80030000);
    for (u32 i = 0; i < shell.size(); ++i)
        rom += {li(t0, shell[i]), sw(t0, 4 * i, s0)};
    rom += {lui(t1, 0x1f80), sw(s0, 0, t1), lui(t0, 0xa003), jalr(ra, t0), nop, addiu(t0, s0, 8),
            jalr(ra, t0),    nop,           jr(s0),          nop};
    writeFile(std::string(Config.biosDir) + Config.biosName,
              {reinterpret_cast<const u8*>(rom.data()), 4 * rom.size()});
    Config.hleBios = 0;

    psxReset();
    EXPECT_EQ(psxRegs->pc, 0x80030000u);
    // One cycle a word on the interpreter: every word of the ROM, all four of the shell, then two.
    EXPECT_EQ(psxRegs->cycle, rom.size() + 6);
    EXPECT_EQ(psxMemRead32(0x1f800000), 0x80030000u);

    // Standing there already, it runs nothing.
    psxExecuteBios();
    EXPECT_EQ(psxRegs->pc, 0x80030000u);
    EXPECT_EQ(psxRegs->cycle, rom.size() + 6);
}

TEST_F(Machine, TheRecompilerIsTheCoreWhereThereIsOne) {
    const CpuCoreInterface* interpreter = psxCpu;
    psxShutdown();
    Config.useInterpreter = 0;
    ASSERT_EQ(psxInit(), 0);
    EXPECT_EQ(psxCpu != interpreter, hostHasRecompiler);
}

TEST_F(Machine, AGameStartsWithoutTheExitThatTheLastOneAskedFor) {
    requestCpuExit();
    psxShutdown();
    ASSERT_EQ(psxInit(), 0);
    psxReset();
    place(programStart, {mips::j(programStart), mips::nop});
    psxRegs->pc = programStart;
    const u32 frames = scripted.frames;
    runFrames(1);
    EXPECT_EQ(scripted.frames, frames + 1);
}

using EachCoreMachine = EachCoreTest;
RUN_ON_EACH_CORE(EachCoreMachine);

namespace {

constexpr u32 programEnd = TestMachine::programStart + 12;

// Code that arrives as a disc load or a state file brings it, past the CPU's stores.
void putWithoutStores(u32 value) {
    using namespace mips;
    const Code program = {ori(s1, zero, value), j(programEnd), nop, j(programEnd), nop};
    std::memcpy(guestWritable(TestMachine::programStart).data(), program.data(),
                4 * program.size());
}

u32 runToTheEnd() {
    psxRegs->pc = TestMachine::programStart;
    while (psxRegs->pc != programEnd) {
        requestCpuExit();
        psxCpu->Execute();
    }
    return gpr(mips::s1);
}

} // namespace

TEST_P(EachCoreMachine, AResetDropsTheTranslationsOfTheGameBefore) {
    putWithoutStores(1);
    EXPECT_EQ(runToTheEnd(), 1u);
    psxReset();
    putWithoutStores(2);
    EXPECT_EQ(runToTheEnd(), 2u);
}

TEST_P(EachCoreMachine, ALoadedStateDropsTheTranslationsOfTheCodeItReplaces) {
    const std::string path = folder / "game.svs";
    putWithoutStores(1);
    ASSERT_EQ(SaveState(path.c_str()), 0);
    putWithoutStores(2);
    EXPECT_EQ(runToTheEnd(), 2u);
    ASSERT_EQ(LoadState(path.c_str()), 0);
    EXPECT_EQ(runToTheEnd(), 1u);
}
