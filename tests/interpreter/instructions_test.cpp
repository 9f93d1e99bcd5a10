#include "bus/accessors.h"
#include "common/config.h"
#include "core/io_page.h"
#include "gte/gte.h"
#include "interpreter/interpreter.h"
#include "pad/serial_port.h"
#include "support/machine_test.h"

#include <array>
#include <random>

using namespace mips;

namespace {

using Instructions = MachineTest;

// The GTE's registers and the general registers that its moves reach.
struct GteState {
    std::array<u32, 32> data, control, gpr;

    static GteState inHand() {
        GteState state;
        std::copy_n(psxRegs->cp2Data, 32, state.data.begin());
        std::copy_n(psxRegs->cp2Control, 32, state.control.begin());
        std::copy_n(psxRegs->gpr, 32, state.gpr.begin());
        return state;
    }

    void restore() const {
        std::ranges::copy(data, psxRegs->cp2Data);
        std::ranges::copy(control, psxRegs->cp2Control);
        std::ranges::copy(gpr, psxRegs->gpr);
    }

    bool operator==(const GteState&) const = default;
};

// What each COP2 word does, called on the GTE directly. Commands by funct, moves by rs.
using GteCall = void (*)(u32 word);
const std::pair<u32, GteCall> gteCommands[] = {
    {0x01, [](u32) { gteRTPS(); }},
    {0x06, [](u32) { gteNCLIP(); }},
    {0x0c, gteOP},
    {0x10, [](u32) { gteDPCS(); }},
    {0x11, [](u32) { gteINTPL(); }},
    {0x12, gteMVMVA},
    {0x13, [](u32) { gteNCDS(); }},
    {0x14, [](u32) { gteCDP(); }},
    {0x16, [](u32) { gteNCDT(); }},
    {0x1b, [](u32) { gteNCCS(); }},
    {0x1c, [](u32) { gteCC(); }},
    {0x1e, [](u32) { gteNCS(); }},
    {0x20, [](u32) { gteNCT(); }},
    {0x28, gteSQR},
    {0x29, [](u32) { gteDCPL(); }},
    {0x2a, [](u32) { gteDPCT(); }},
    {0x2d, [](u32) { gteAVSZ3(); }},
    {0x2e, [](u32) { gteAVSZ4(); }},
    {0x30, [](u32) { gteRTPT(); }},
    {0x3d, gteGPF},
    {0x3e, gteGPL},
    {0x3f, [](u32) { gteNCCT(); }},
};
const std::pair<u32, GteCall> gteMoves[] = {{0, gteMFC2}, {2, gteCFC2}, {4, gteMTC2}, {6, gteCTC2}};

template <std::size_t n>
GteCall callOf(const std::pair<u32, GteCall> (&calls)[n], u32 key) {
    for (const auto& [number, call] : calls) {
        if (number == key)
            return call;
    }
    return nullptr;
}

// The state that a call leaves, started from `start`.
GteState after(const GteState& start, GteCall call, u32 word) {
    start.restore();
    if (call)
        call(word);
    return GteState::inHand();
}

// The state that the interpreter leaves, having run `word` from `start`.
GteState interpreted(const GteState& start, u32 word) {
    start.restore();
    EXPECT_TRUE(TestMachine::run({word}));
    return GteState::inHand();
}

} // namespace

TEST_F(Instructions, ComputeTheirResults) {
    const struct {
        u32 word, a0, a1, v0;
    } cases[] = {
        {rType(Funct::add, a0, a1, v0), 0x7fffffff, 1, 0x80000000},
        {addu(v0, a0, a1), 0xffffffff, 3, 2},
        {rType(Funct::sub, a0, a1, v0), 0x80000000, 1, 0x7fffffff},
        {subu(v0, a0, a1), 1, 3, 0xfffffffe},
        {and_(v0, a0, a1), 0b1100, 0b1010, 0b1000},
        {or_(v0, a0, a1), 0b1100, 0b1010, 0b1110},
        {xor_(v0, a0, a1), 0b1100, 0b1010, 0b0110},
        {nor(v0, a0, a1), 0b1100, 0b1010, 0xfffffff1},
        {slt(v0, a0, a1), 0xffffffff, 0, 1},
        {sltu(v0, a0, a1), 0xffffffff, 0, 0},
        {iType(Op::addi, a0, v0, 0xfffe), 1, 0, 0xffffffff},
        {slti(v0, a0, 0xffff), 5, 0, 0},
        {sltiu(v0, a0, 0xffff), 0x10005, 0, 1},
        {andi(v0, a0, 0x8001), 0xffffffff, 0, 0x8001},
        {ori(v0, a0, 0x8000), 1, 0, 0x8001},
        {xori(v0, a0, 0x8001), 0xffffffff, 0, 0xffff7ffe},
        {lui(v0, 0x8001), 0, 0, 0x80010000},
        {sll(v0, a0, 4), 0x18000001, 0, 0x80000010},
        {srl(v0, a0, 4), 0x80000010, 0, 0x08000001},
        {sra(v0, a0, 4), 0x80000010, 0, 0xf8000001},
        // Variable shifts take five bits of the amount.
        {sllv(v0, a0, a1), 3, 33, 6},
        {srlv(v0, a0, a1), 0x80000000, 32, 0x80000000},
        {srlv(v0, a0, a1), 0x80000000, 20, 0x800},
        {sllv(v0, a0, a1), 1, 0xffffffff, 0x80000000},
        {srav(v0, a0, a1), 0x80000000, 17, 0xffffc000},
        {srav(v0, a0, a1), 0x80000000, 40, 0xff800000},
    };
    for (const auto& c : cases) {
        gpr(a0) = c.a0;
        gpr(a1) = c.a1;
        gpr(v0) = 0x5555;
        ASSERT_TRUE(run(c.word));
        EXPECT_EQ(gpr(v0), c.v0) << std::hex << c.word;
    }
}

TEST_F(Instructions, MultiplyAndDivide) {
    const struct {
        u32 word, a0, a1, hi, lo;
    } cases[] = {
        {mult(a0, a1), 0xffffffff, 2, 0xffffffff, 0xfffffffe},
        {multu(a0, a1), 0xffffffff, 2, 1, 0xfffffffe},
        {div_(a0, a1), -7u, 2, -1u, -3u},
        {div_(a0, a1), 7, -1u, 0, -7u},
        {div_(a0, a1), 0x80000000, -1u, 0, 0x80000000},
        {divu(a0, a1), -7u, 2, 1, 0x7ffffffc},
        // Dividing by zero leaves both alone.
        {div_(a0, a1), 7, 0, 7, 0},
        {divu(a0, a1), 7, 0, 7, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(
            run({li(a0, c.a0), li(a1, c.a1), mthi(a0), mtlo(a1), c.word, mfhi(v0), mflo(v1)}));
        EXPECT_EQ(gpr(v0), c.hi) << std::hex << c.word << ' ' << c.a0;
        EXPECT_EQ(gpr(v1), c.lo) << std::hex << c.word << ' ' << c.a0;
    }
}

TEST_F(Instructions, LoadAndStore) {
    const struct {
        Code code;
        u32 v0, memory;
    } cases[] = {
        {lb(v0, 4, a0), 0xffffff88, 0x11223344},
        {lbu(v0, 4, a0), 0x88, 0x11223344},
        {lh(v0, 4, a0), 0xffff9988, 0x11223344},
        {lhu(v0, 4, a0), 0x9988, 0x11223344},
        {{addiu(a1, a0, 8), lw(v0, -4, a1)}, 0x99669988, 0x11223344},
        {lwr(v0, 7, a0), 0xaabbcc99, 0x11223344},
        // The unaligned accesses at each of the four bytes of a word.
        {lwl(v0, 0, a0), 0x44bbccdd, 0x11223344},
        {lwl(v0, 1, a0), 0x3344ccdd, 0x11223344},
        {lwl(v0, 2, a0), 0x223344dd, 0x11223344},
        {lwl(v0, 3, a0), 0x11223344, 0x11223344},
        {lwr(v0, 0, a0), 0x11223344, 0x11223344},
        {lwr(v0, 1, a0), 0xaa112233, 0x11223344},
        {lwr(v0, 2, a0), 0xaabb1122, 0x11223344},
        {lwr(v0, 3, a0), 0xaabbcc11, 0x11223344},
        {swl(v0, 0, a0), 0xaabbccdd, 0x112233aa},
        {swl(v0, 1, a0), 0xaabbccdd, 0x1122aabb},
        {swl(v0, 2, a0), 0xaabbccdd, 0x11aabbcc},
        {swl(v0, 3, a0), 0xaabbccdd, 0xaabbccdd},
        {swr(v0, 0, a0), 0xaabbccdd, 0xaabbccdd},
        {swr(v0, 1, a0), 0xaabbccdd, 0xbbccdd44},
        {swr(v0, 2, a0), 0xaabbccdd, 0xccdd3344},
        {swr(v0, 3, a0), 0xaabbccdd, 0xdd223344},
        {{lwr(v0, 1, a0), lwl(v0, 4, a0)}, 0x88112233, 0x11223344},
        {{lwr(v0, 2, a0), lwl(v0, 5, a0)}, 0x99881122, 0x11223344},
        {{lwr(v0, 3, a0), lwl(v0, 6, a0)}, 0x66998811, 0x11223344},
        {sb(v0, 1, a0), 0xaabbccdd, 0x1122dd44},
        {sh(v0, 2, a0), 0xaabbccdd, 0xccdd3344},
        {sw(v0, 0, a0), 0xaabbccdd, 0xaabbccdd},
    };
    for (const auto& c : cases) {
        place(0x100, {0x11223344, 0x99669988});
        ASSERT_TRUE(run({li(a0, 0x100), li(v0, 0xaabbccdd), c.code}));
        EXPECT_EQ(gpr(v0), c.v0) << std::hex << c.code.back();
        EXPECT_EQ(psxMemRead32(0x100), c.memory) << std::hex << c.code.back();
    }
}

TEST_F(Instructions, TheGteLoadAndStoreEachMoveTheirWordTheirOwnWay) {
    // Memory into VZ0 and VXY1 out to memory, both at a base with a negative offset.
    place(0x100, {0x11223344, 0x55669988});
    psxRegs->cp2Data[1] = 0x77;
    psxRegs->cp2Data[2] = 0xaabbccdd;
    ASSERT_TRUE(run({li(a0, 0x108), lwc2(1, 0xfff8, a0), swc2(2, 0xfffc, a0)}));
    EXPECT_EQ(psxRegs->cp2Data[1], 0x11223344u);
    EXPECT_EQ(psxRegs->cp2Data[2], 0xaabbccddu);
    EXPECT_EQ(psxMemRead32(0x104), 0xaabbccddu);
}

TEST_F(Instructions, UnalignedAccessesKeepTheBytesTheyDoNotMove) {
    // The bytes of the old word that stay: a load of zeros into ones, a store of zeros over ones.
    const struct {
        u32 word, kept;
    } cases[] = {
        // clang-format off
        {lwl(v0, 0, a0), 0x00ffffff}, {lwl(v0, 1, a0), 0x0000ffff},
        {lwl(v0, 2, a0), 0x000000ff}, {lwl(v0, 3, a0), 0x00000000},
        {lwr(v0, 0, a0), 0x00000000}, {lwr(v0, 1, a0), 0xff000000},
        {lwr(v0, 2, a0), 0xffff0000}, {lwr(v0, 3, a0), 0xffffff00},
        {swl(v0, 0, a0), 0xffffff00}, {swl(v0, 1, a0), 0xffff0000},
        {swl(v0, 2, a0), 0xff000000}, {swl(v0, 3, a0), 0x00000000},
        {swr(v0, 0, a0), 0x00000000}, {swr(v0, 1, a0), 0x000000ff},
        {swr(v0, 2, a0), 0x0000ffff}, {swr(v0, 3, a0), 0x00ffffff},
        // clang-format on
    };
    for (const auto& c : cases) {
        const bool store = Op{c.word >> 26} >= Op::sb;
        place(0x100, store ? 0xffffffff : 0);
        ASSERT_TRUE(run({li(a0, 0x100), li(v0, store ? 0 : 0xffffffff), c.word}));
        EXPECT_EQ(store ? psxMemRead32(0x100) : gpr(v0), c.kept) << std::hex << c.word;
    }
}

TEST_F(Instructions, AnUnalignedStoreReachesTheDeviceAtItsWord) {
    // SWL at the last byte stores the whole word at I_STAT, which acknowledges: with I_MASK 0, the
    // ones written clear every pending bit rather than setting them.
    ASSERT_TRUE(run({li(a0, io::interruptStatus), li(a1, io::interruptMask), li(v0, 0xffffffff),
                     sw(zero, 0, a1), swl(v0, 3, a0), lw(v1, 0, a0)}));
    EXPECT_EQ(gpr(v1), 0u);
}

TEST_F(Instructions, UndefinedWordsAndWritesToRegisterZeroChangeNothing) {
    place(0x100, 0x1234);
    ASSERT_TRUE(run({addiu(zero, zero, 1), lw(zero, 0x100, zero), 0x44027800, 0x4c027800,
                     0x00001028, 0x04020010, 0x49020000, 0x0000000d, trap(6), trap(0x101)}));
    for (u32 number = 0; number < 32; ++number)
        EXPECT_EQ(gpr(number), 0u) << number;
    EXPECT_EQ(psxRegs->cycle, 12u);
}

TEST_F(Instructions, ALoadIntoRegisterZeroStillReadsTheDevice) {
    // Reading the last byte of a pad's answer ends it, and the serial port has nothing to send.
    for (const u32 load : {lb(zero, 0, a0), lbu(zero, 0, a0), lh(zero, 0, a0), lhu(zero, 0, a0),
                           lw(zero, 0, a0), lwl(zero, 3, a0), lwr(zero, 1, a0)}) {
        sioWriteCtrl16(0);
        sioWriteCtrl16(0x0002);
        for (const u8 byte : {1, 0x42, 0, 0, 0})
            sioWrite8(byte);
        ASSERT_EQ(StatReg, 0x7);
        ASSERT_TRUE(run({li(a0, io::sioData), load}));
        EXPECT_EQ(StatReg, 0x5) << std::hex << load;
    }
}

TEST_F(Instructions, Coprocessor2WordsDoWhatTheGteDoesForTheirFunct) {
    std::mt19937 random(7);
    GteState start;
    for (auto* bank : {&start.data, &start.control, &start.gpr})
        std::ranges::generate(*bank, std::ref(random));
    start.gpr[zero] = 0;
    const auto commandWord = [&](u32 rs, u32 funct) -> u32 {
        return static_cast<u32>(Op::cop2) << 26 | rs << 21 | (random() & 0x1fffc0) | funct;
    };
    const u32 move = (commandWord(0, 0) & ~0x1f0000u) | t0 << 16;

    // Every call leaves another state, so a word that makes the wrong one shows.
    std::vector<GteState> ends = {start};
    for (const auto& [funct, call] : gteCommands)
        ends.push_back(after(start, call, commandWord(0x10, funct)));
    for (const auto& [rs, call] : gteMoves)
        ends.push_back(after(start, call, move | rs << 21));
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            ASSERT_NE(ends[i], ends[j]) << i << ' ' << j;
    }

    // Other than for a move, rs does not matter; a funct that names no command does nothing.
    for (u32 funct = 1; funct < 64; ++funct) {
        for (const u32 rs : {0x10u, 0x00u, 0x04u}) {
            const u32 word = commandWord(rs, funct);
            EXPECT_EQ(interpreted(start, word), after(start, callOf(gteCommands, funct), word))
                << std::hex << word;
        }
    }
    for (u32 rs = 0; rs < 32; ++rs) {
        const u32 word = move | rs << 21;
        EXPECT_EQ(interpreted(start, word), after(start, callOf(gteMoves, rs), word))
            << std::hex << word;
    }
}

TEST_F(Instructions, Coprocessor0MasksCauseAndPopsTheModeStack) {
    ASSERT_TRUE(run(
        {li(a0, 0xff00), mtc0(a0, cop0::cause), mfc0(v0, cop0::cause), mtc0(zero, cop0::cause)}));
    EXPECT_EQ(gpr(v0), 0x300u);

    // RFE moves the previous and old (enable, mode) pairs down and keeps the old pair as it was.
    const std::pair<u32, u32> pops[] = {{0x3c, 0x3f}, {0x03, 0x00}, {0x0f, 0x03}, {0x30, 0x3c}};
    for (const auto& [status, popped] : pops) {
        ASSERT_TRUE(run({li(a0, status), mtc0(a0, cop0::status), rfe, mfc0(v1, cop0::status)}));
        EXPECT_EQ(gpr(v1), popped) << std::hex << status;
    }

    // Every other register, EPC and PRid among them, takes the whole word, each its own.
    const std::pair<u32, u32> others[] = {{3, t0}, {14, t1}, {15, t2}, {31, t3}};
    Code moves;
    for (const auto& [number, into] : others)
        moves += Code{li(a0, 0x8765ff00 | number), mtc0(a0, number)};
    for (const auto& [number, into] : others)
        moves += mfc0(into, number);
    ASSERT_TRUE(run(moves));
    for (const auto& [number, into] : others)
        EXPECT_EQ(gpr(into), 0x8765ff00 | number) << number;
}

TEST_F(Instructions, SyscallsAndSoftwareInterruptsEnterTheVector) {
    Config.hleBios = 0;
    // The handler notes Cause and EPC, and goes on at s0.
    place(0x80, {mfc0(v0, cop0::cause), mfc0(v1, cop0::epc), jr(s0), nop});

    ASSERT_TRUE(run({li(s0, programStart + 16), syscall_, addiu(v0, zero, 0)}));
    EXPECT_EQ(gpr(v0), 0x20u);
    EXPECT_EQ(gpr(v1), programStart + 8);

    ASSERT_TRUE(run({li(s0, programStart + 28), li(a0, 0x101), mtc0(a0, cop0::cause),
                     mtc0(a0, cop0::status), addiu(v0, zero, 0)}));
    EXPECT_EQ(gpr(v0), 0x101u);
    EXPECT_EQ(gpr(v1), programStart + 24);

    // Not while interrupts are off: the pending one is taken when Status turns them on.
    ASSERT_TRUE(
        run({li(s0, programStart + 36), li(a0, 0x100), mtc0(a0, cop0::status),
             mtc0(a0, cop0::cause), ori(a0, a0, 1), mtc0(a0, cop0::status), addiu(v0, zero, 0)}));
    EXPECT_EQ(gpr(v0), 0x100u);
    EXPECT_EQ(gpr(v1), programStart + 32);

    // Nor while they are on and Cause is written: bit 9 is taken there, at once.
    ASSERT_TRUE(run({li(s0, programStart + 28), li(a0, 0x201), mtc0(a0, cop0::status),
                     mtc0(a0, cop0::cause), addiu(v0, zero, 0)}));
    EXPECT_EQ(gpr(v0), 0x201u);
    EXPECT_EQ(gpr(v1), programStart + 24);
}
