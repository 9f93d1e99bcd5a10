/*
 * Checks the moves, loads and stores that carry data into and out of the GTE's registers by
 * calling their handlers with encoded instruction words, without running a program. The fixture
 * sends a value through t0 into a GTE register and fetches it back through t1, so a check sees the
 * side effects of both directions. Where a read would itself change the answer, the tests look at
 * psxRegs->cp2Data instead.
 */
#include "bus/accessors.h"
#include "gte/gte.h"
#include "gte/registers.h"
#include "support/machine_test.h"

using namespace gte;
using namespace mips;

namespace {

class GteTransfers : public MachineTest {
protected:
    static void write(u32 number, u32 value) {
        gpr(t0) = value;
        gteMTC2(mtc2(t0, number));
    }

    static u32 read(u32 number) {
        gteMFC2(mfc2(t1, number));
        return gpr(t1);
    }
};

} // namespace

// Bit 15 of 0x12348000 is set and its upper half is not zero, so sign extension, zero extension
// and a plain copy give three different results.
TEST_F(GteTransfers, OnlyTheIrAndSzRegistersNarrowWhatIsWritten) {
    for (u32 number = 0; number < 32; ++number) {
        const u32 expected = number >= IR0 && number <= IR3   ? 0xffff8000
                             : number >= SZ0 && number <= SZ3 ? 0x00008000
                                                              : 0x12348000;
        write(number, 0x12348000);
        // ORGB is looked at in place, since reading it by MFC2 returns a colour composed from IR1
        // to IR3.
        EXPECT_EQ(number == ORGB ? psxRegs->cp2Data[ORGB] : read(number), expected) << number;

        // t0 still holds the value that write() put there.
        gteCTC2(ctc2(t0, number));
        gteCFC2(cfc2(t2, number));
        EXPECT_EQ(psxRegs->cp2Control[number], 0x12348000u) << number;
        EXPECT_EQ(gpr(t2), 0x12348000u) << number;
    }
}

TEST_F(GteTransfers, SxypPushesTheScreenFifo) {
    write(SXY1, 0x10001);
    write(SXY2, 0x20002);
    write(SXYP, 0x30003);
    EXPECT_EQ(read(SXY0), 0x10001u);
    EXPECT_EQ(read(SXY1), 0x20002u);
    EXPECT_EQ(read(SXY2), 0x30003u);
    EXPECT_EQ(read(SXYP), 0x30003u);
}

TEST_F(GteTransfers, IrgbExpandsAndOrgbComposes) {
    write(IRGB, 0xffff8000 | 31 << 10 | 2 << 5 | 1);
    EXPECT_EQ(read(IR1), 0x080u);
    EXPECT_EQ(read(IR2), 0x100u);
    EXPECT_EQ(read(IR3), 0xf80u);
    EXPECT_EQ(read(ORGB), 0x7c41u);

    // Fifteen bits, from IR1 to IR3 alone, whatever the registers beside them hold.
    write(IR0, 0x7fff);
    write(SXY0, 0x7fff7fff);
    write(IR1, 0x1000);
    write(IR2, -1);
    write(IR3, 0x17f);
    // 0x1000 >> 7 is 32 and is held at 31, -1 becomes 0, and 0x17f >> 7 loses its remainder and
    // gives 2.
    EXPECT_EQ(read(ORGB), 2u << 10 | 0 << 5 | 31);
}

TEST_F(GteTransfers, LzcsCountsLeadingSignBits) {
    const std::pair<u32, u32> cases[] = {{0, 32},  {-1, 32},      {1, 31},
                                         {-2, 31}, {1u << 30, 1}, {1u << 31, 1}};
    for (const auto& [value, count] : cases) {
        write(LZCS, value);
        EXPECT_EQ(read(LZCR), count) << value;
    }
}

TEST_F(GteTransfers, AMoveToRegisterZeroDoesNothing) {
    // This fills IR1 to IR3, which would compose to 0x7fff: if the move to register zero still
    // composed the colour, the 5 stored next would be lost.
    write(IRGB, 0x7fff);
    write(ORGB, 5);
    psxRegs->cp2Control[H] = 7;
    gteMFC2(mfc2(zero, ORGB));
    gteCFC2(cfc2(zero, H));
    EXPECT_EQ(gpr(zero), 0u);
    EXPECT_EQ(psxRegs->cp2Data[ORGB], 5u);
    EXPECT_EQ(psxRegs->code, cfc2(zero, H));
}

TEST_F(GteTransfers, LoadsAndStoresFollowTheSameRules) {
    psxMemWrite32(4, 0xffff1234);
    gpr(a0) = -4;
    // The address wraps round: -4 + 8 is 4.
    gteLWC2(iType(Op::lwc2, a0, IRGB, 8), 0x80010004);
    EXPECT_EQ(psxRegs->pc, 0x80010004u);

    gpr(a0) = 0x80020010;
    const u32 store = iType(Op::swc2, a0, ORGB, -16);
    gteSWC2(store, 0x80010008);
    EXPECT_EQ(psxMemRead32(0x80020000), 0x1234u);
    EXPECT_EQ(psxRegs->cp2Data[ORGB], 0x1234u);
    EXPECT_EQ(psxRegs->pc, 0x80010008u);
    EXPECT_EQ(psxRegs->code, store);
}
