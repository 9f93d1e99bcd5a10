/*
 * Runs small guest programs from a disc through the BIOS calls and checks the memory and registers
 * they leave behind. A reporter program writes seven words to buffer, and expectReturnWithReport
 * compares them with what the call should have passed on, then checks that the caller's registers
 * came back. The fixture gives those registers known values first. The last test boots discs that
 * name no program to start and follows where control goes instead.
 */
#include "bios/kernel_calls.h"
#include "machine/machine.h"
#include "support/disc.h"

namespace {

constexpr Call loadFile{0xa0, 0x42}, exec{0xa0, 0x43}, loadExec{0xa0, 0x51};
constexpr u32 record = otherBuffer;

// Reports its number and what it was started with, spoils what it can, and returns. Its record is
// still found with the low bits of s0 set.
Bytes reporter(u32 number, u32 stack) {
    // The seven words are stored before anything is spoiled, in the order the expected reports
    // list them. The final addiu is in the delay slot of jr, so s0 is already 3 too high when the
    // caller gets control back.
    const Code code = {li(t2, buffer), li(t3, number),  sw(t3, 0, t2),  sw(a0, 4, t2),
                       sw(a1, 8, t2),  sw(gp, 12, t2),  sw(sp, 16, t2), sw(fp, 20, t2),
                       sw(s0, 24, t2), li(sp, 0),       li(fp, 0),      li(gp, 0),
                       jr(ra),         addiu(s0, s0, 3)};
    ExecRecord header = {};
    header.pc0 = header.t_addr = otherCode;
    header.gp0 = 0x4444;
    // A program starts with sp and fp at s_addr plus s_size, so 0x801f0000 gives 0x801f8000.
    header.s_addr = stack;
    header.s_size = 0x8000;
    return makeExecutable(code, header);
}

class Programs : public KernelTest {
protected:
    Programs() {
        // Each register gets a different value, so one restored from another's place is noticed
        // too.
        for (const u32 r : {sp, fp, gp, s0})
            gpr(r) = 100 + r;
    }

    // The program's number, a0, a1, gp, sp, fp and s0 as it found them.
    static void expectReturnWithReport(std::array<u32, 7> report) {
        EXPECT_EQ(loadUnaligned<decltype(report)>(guestReadable(buffer).data()), report);
        for (const u32 r : {sp, fp, gp, s0})
            EXPECT_EQ(gpr(r), 100 + r);
    }

    const InsertedDisc disc{
        folder / "disc.bin",
        makeBootDisc(makeExecutable(Code{ori(s1, zero, 77), j(programStart), nop}),
                     {{"ONE.EXE", reporter(1, 0x801f0000)}, {"TWO.EXE", reporter(2, 0)}})};
};

} // namespace

RUN_ON_EACH_CORE(Programs);

TEST_P(Programs, TheResetVectorBootsTheDisc) {
    runFrames(1);
    EXPECT_EQ(gpr(s1), 77u);
}

TEST_P(Programs, AreLoadedRunAndReturnedFrom) {
    ASSERT_EQ(call(loadFile, {name("cdrom:\\ONE.EXE;1"), record}), 1u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(call(exec, {record, 3, 0x1234}), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ExecRet 80040003: 80010024\n");
    expectReturnWithReport({1, 3, 0x1234, 0x4444, 0x801f8000, 0x801f8000, record});

    // Each lies over the one before, which has been translated.
    EXPECT_EQ(call(loadExec, {name("cdrom:\\TWO.EXE;1"), 0x80100000, 0x100}), 1u);
    // The stack given to loadExec is used here: 0x80100000 + 0x100.
    expectReturnWithReport({2, 0, 0, 0x4444, 0x80100100, 0x80100100, 0xf000});
    EXPECT_EQ(call(loadExec, {name("cdrom:\\ONE.EXE;1"), 0, 0x100}), 1u);
    // A stack address of 0 leaves the caller's sp and fp in place, although the header of ONE.EXE
    // names a stack.
    expectReturnWithReport({1, 0, 0, 0x4444, 100 + sp, 100 + fp, 0xf000});
}

TEST_P(Programs, ThatAreMissingStartNothing) {
    // A real program is run first, so that a failed call which jumped to the code still in memory
    // would write a report over the zeros put in buffer next.
    call(loadExec, {name("cdrom:\\ONE.EXE;1"), 0, 0});
    putBytes(buffer, Bytes(28));
    putBytes(record, patternBytes(60));
    for (const std::string& file : {std::string("NONE.EXE;1"), std::string(300, 'X')}) {
        EXPECT_EQ(call(loadFile, {name("cdrom:\\" + file), record}), 0u);
        EXPECT_EQ(call(loadExec, {name("cdrom:\\" + file), 0, 0}), 0u);
    }
    EXPECT_EQ(guestBytes(record, 60), patternBytes(60));
    expectReturnWithReport({});
}

using Bootstrap = KernelTest;
RUN_ON_EACH_CORE(Bootstrap);

TEST_P(Bootstrap, WithoutAProgramGoesOnAfterTheResetVector) {
    const Bytes program = makeExecutable({jr(ra), nop});
    const std::vector<DiscFile> discs[] = {
        {{"OTHER.EXE", program}},
        {{"SYSTEM.CNF", bytesOf("BOOT = cdrom:\\NONE.EXE;1\r\n")}, {"OTHER.EXE", program}},
    };
    for (const auto& files : discs) {
        const InsertedDisc disc{folder / "disc.bin", makeDisc(files)};
        psxReset();
        const Code afterTrap = {ori(s1, zero, 55), j(otherCode), nop};
        // Copied straight into psxR, because a guest store to the ROM is dropped.
        for (u32 i = 0; i < afterTrap.size(); ++i)
            alignedAt<u32>(psxR + 4 + 4 * i) = afterTrap[i];
        place(otherCode, {j(otherCode), nop});
        for (const u32 r : {sp, fp, gp, ra})
            gpr(r) = 100 + r;

        testing::internal::CaptureStdout();
        runFrames(1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(gpr(s1), 55u);
        for (const u32 r : {sp, fp, gp, ra})
            EXPECT_EQ(gpr(r), 100 + r);
    }
}
