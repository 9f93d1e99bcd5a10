#include "machine/machine.h"

#include "bus/accessors.h"
#include "common/config.h"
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

TEST_P(EachCoreMachine, AResetDropsTheTranslationsOfTheGameBefore) {
    using namespace mips;
    for (const u32 value : {1u, 2u}) {
        // Code arrives as a disc load brings it, past the CPU's stores.
        const Code program = {ori(s1, zero, value), j(programStart + 12), nop, j(programStart + 12),
                              nop};
        std::memcpy(guestWritable(programStart).data(), program.data(), 4 * program.size());
        psxRegs->pc = programStart;
        while (psxRegs->pc != programStart + 12) {
            requestCpuExit();
            psxCpu->Execute();
        }
        EXPECT_EQ(gpr(s1), value);
        psxReset();
    }
}
