// The ARM words that the emitters write. What those words compute is the differential test's
// business; this one holds the code to its intended shape and length.
#include "bus/accessors.h"
#include "bus/exceptions.h"
#include "gte/gte.h"
#include "interpreter/interpreter.h"
#include "recompiler/block_compiler.h"
#include "recompiler/block_exit.h"
#include "recompiler/constants.h"
#include "recompiler/register_cache.h"
#include "recompiler/translation_cache.h"
#include "support/machine_test.h"

#include <algorithm>
#include <optional>

using namespace mips;

namespace {

using Words = std::vector<u32>;

// The first and the last range made visible to instruction fetch, and how many have been.
using Range = std::pair<const void*, const void*>;
std::optional<Range> firstFlush;
Range lastFlush;
u32 flushes = 0;

} // namespace

// The linker sends the emulator's calls of __clear_cache here, and __real___clear_cache is the
// runtime's own, which flushes.
extern "C" void __real___clear_cache(char* start, char* end);

extern "C" void __wrap___clear_cache(char* start, char* end) {
    if (!firstFlush)
        firstFlush = {start, end};
    lastFlush = {start, end};
    ++flushes;
    __real___clear_cache(start, end);
}

namespace {

// Stands for a BL in a listing.
u32 call(auto* routine) {
    return 0xeb000000 | reinterpret_cast<std::uintptr_t>(routine) / 4;
}

const u32 callExit = call(recompiler::psxBranchTest_rec);
constexpr u32 bxR0 = 0xe12fff10;

class EmittedCode : public testing::Test, protected TestMachine {
protected:
    EmittedCode() : TestMachine(Core::recompiler) {}

    static Words compile(const Code& code, u32 address = programStart, u32 allocNext = 0) {
        place(address, code);
        psxRegs->pc = address;
        recompiler::regcache.allocNext = allocNext;
        flushes = 0;
        u32* const start = reinterpret_cast<u32*>(recompiler::recRecompile());
        // Once, over the whole block and nothing else, as the handheld needs it.
        EXPECT_EQ(flushes, 1u);
        EXPECT_EQ(lastFlush, Range(start, recMem));
        Words words;
        for (u32* at = start; at != recMem; ++at)
            words.push_back(*at >> 24 == 0xeb ? call(at + 2 + signExtend(*at, 24)) : *at);
        return words;
    }

    // The code of straight-line words alone, without the exit that follows them.
    static Words body(const Code& code, u32 allocNext = 0) {
        Words words = compile({code, j(0), nop}, 0x10000, allocNext);
        words.resize(words.size() - 4);
        return words;
    }
};

} // namespace

TEST_F(EmittedCode, Constants) {
    const std::pair<u32, Words> cases[] = {
        {0x00000000, {0xe3a00000}},
        {0x0abcdef0, {0xe3a00eef, 0xe3800acd, 0xe38006ab}},
        {0x80010144, {0xe3a00248, 0xe3800d05, 0xe3800801}},
        {0xbfc00180, {0xe3a0020b, 0xe3800d06, 0xe38005ff}},
        {0xffffffff, {0xe3a002ff, 0xe3800eff, 0xe3800aff, 0xe38006ff}},
        {0x10000001, {0xe3a00211}}, // One piece wraps round from the top bits to the bottom ones.
    };
    for (const auto& [value, expected] : cases) {
        u32 buffer[4];
        recMem = buffer;
        recompiler::emitLoadConstant(arm::r0, value);
        EXPECT_EQ(Words(buffer, recMem), expected) << std::hex << value;
    }
}

TEST_F(EmittedCode, StraightLineInstructions) {
    // Allocation begins at r4.
    constexpr u32 loadA0 = 0xe59b4010, loadA0Second = 0xe59b5010, storeV0 = 0xe58b4008;
    const std::pair<Code, Words> cases[] = {
        // COP1 and COP3 moves into Status, which COP0's would store.
        {{nop, sll(v0, v0, 0), addu(zero, a0, a1), mfc0(zero, 12), rType(Funct::break_, 0, 0, 0),
          0x44846000, 0x4c846000, gteCommand(2), trap(6), trap(0x100)},
         {}},
        {{addiu(v0, zero, 5), addu(v1, v0, v0)}, {0xe3a04005, 0xe0845004, storeV0, 0xe58b500c}},
        {addu(a0, a0, zero), {loadA0, 0xe1a04004, 0xe58b4010}},
        {and_(v0, a0, zero), {loadA0Second, 0xe3a04000, storeV0}},
        {nor(v0, a0, a0), {loadA0Second, 0xe1e04005, storeV0}},
        {sltu(v0, zero, a0), {loadA0Second, 0xe0154005, 0x13a04001, storeV0}},
        {srav(v0, a0, a1), {loadA0Second, 0xe59b6014, 0xe206101f, 0xe1a04155, storeV0}},
        {addiu(v0, zero, 0x8000), {0xe3e04c7f, 0xe22440ff, storeV0}},
        {addiu(v0, a0, 0xf00f), {loadA0Second, 0xe2454c0f, 0xe24440f1, storeV0}},
        {sltiu(v0, a0, 0x101),
         {loadA0Second, 0xe2554c01, 0x22544001, 0x23a04000, 0x33a04001, storeV0}},
        {andi(v0, a0, 0xff80), {loadA0Second, 0xe3a01903, 0xe3811dfe, 0xe0054001, storeV0}},
        {andi(v0, a0, 0x8000), {loadA0Second, 0xe2054902, storeV0}},
        {lui(v0, 0x1234), {0xe3a04201, 0xe384478d, storeV0}},
        {mult(a0, a1), {loadA0, 0xe59b5014, 0xe0c10594, 0xe58b0080, 0xe58b1084}},
        {multu(a0, zero), {0xe3a04000, 0xe58b4080, 0xe58b4084}},
        {lb(t0, 0x10, a0), {loadA0, 0xe2840e01, call(psxMemReadS8), 0xe1a05000, 0xe58b5020}},
        {lbu(zero, -0x102u, zero), {0xe3e00c01, 0xe2200001, call(psxMemRead8)}},
        {sh(zero, -4u, a0), {loadA0, 0xe2440f01, 0xe3a01000, call(psxMemWrite16)}},
        {div_(a0, a1),
         {0xe3a00f01, 0xe3800801, 0xe58b0288, 0xe3a0001a, 0xe3800885, 0xe58b028c, call(psxDIV)}},
        {mtc0(zero, cop0::cause), {0xe3a04000, 0xe58b40bc}},
        {cfc2(v0, 31), {0xe59b4284, storeV0}},
        {rfe, {0xe3e0100f, 0xe59b00b8, 0xe0001001, 0xe200003c, 0xe1810120, 0xe58b00b8}},
        {sw(t0, 4, zero), {0xe3a00f01, 0xe59b4020, 0xe1a01004, call(psxMemWrite32)}},
        {{lui(v0, 0), gteCommand(1)}, {0xe3a04000, storeV0, call(gteRTPS)}},
        // The function field alone picks a command, even with a move's rs.
        {iType(Op::cop2, 4, 0, 6), {call(gteNCLIP)}},
        // MVMVA with sf, the light matrix and V2, and then LWC2 into VZ2 from 8(a0).
        {gteCommand(0xb0012), {0xe3a00224, 0xe3800e01, 0xe380080b, 0xe380044a, call(gteMVMVA)}},
        {iType(Op::lwc2, a0, 5, 8),
         {0xe3a0028c, 0xe3800885, 0xe3800332, 0xe3a01f01, 0xe3811801, call(gteLWC2)}},
        // A branch to the word after its delay slot vanishes, and so does one that is never taken.
        {{bne(a0, a1, 1), lui(v0, 0), bltzal(zero, 9), nop}, {0xe3a04000, storeV0}},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(body(code), expected) << std::hex << code[0];
}

TEST_F(EmittedCode, AllocationCarriesOnAndSpillsAllAtOnce) {
    EXPECT_EQ(body({lui(v0, 0), lui(v1, 0), lui(a0, 0)}, 5),
              (Words{0xe3a09000, 0xe3a0a000, 0xe58b9008, 0xe58ba00c, 0xe3a04000, 0xe58b4010}));
}

TEST_F(EmittedCode, Exits) {
    EXPECT_EQ(compile({jal(0x80020000), addiu(a0, zero, 1)}),
              (Words{0xe3a04001, 0xe58b4010, 0xe3a00288, 0xe3800801, 0xe58b007c, 0xe3a01208,
                     0xe3811802, 0xe3a00002, callExit, bxR0}));
    EXPECT_EQ(compile({addiu(v0, zero, 5), addu(v1, v0, v0), j(0x80020000), addiu(a0, v1, 1)}),
              (Words{0xe3a04005, 0xe0845004, 0xe2856001, 0xe58b4008, 0xe58b500c, 0xe58b6010,
                     0xe3a01208, 0xe3811802, 0xe3a00f01, callExit, bxR0}));
    EXPECT_EQ(compile({j(0), nop}, 0x10000), (Words{0xe3a01000, 0xe3a00002, callExit, bxR0}));
    EXPECT_EQ(compile({jr(ra), nop}), (Words{0xe59b407c, 0xe1a01004, 0xe3a00002, callExit, bxR0}));
    EXPECT_EQ(compile({nop, syscall_}, 0x100),
              (Words{0xe3a00f41, 0xe58b0288, 0xe3a01000, 0xe3a00020, call(psxException), 0xe1a01000,
                     0xe3a00002, callExit, bxR0}));

    // A side exit, and then a branch that is always taken.
    EXPECT_EQ(compile({bne(a0, a1, 16), nop, beq(a0, a0, -3u), nop}, 0x80010100),
              (Words{0xe59b4010, 0xe59b5014, 0xe1540005, 0x0a000005, 0xe3a01248, 0xe3811d05,
                     0xe3811801, 0xe3a00002, callExit, bxR0, 0xe3a01208, 0xe3811c01, 0xe3811801,
                     0xe3a00f01, callExit, bxR0}));
}

TEST_F(EmittedCode, TheWaysInAndOutAreWrittenAndFlushedAsTheCacheOpens) {
    // The way out comes first, so that no block begins at the start of the cache. The way in keeps
    // the stack aligned to eight bytes for the routines that translated code calls.
    constexpr u32 saved = 0x5ff0; // r4-r11, ip and lr.
    const u32* const start = recompiler::recMemBase;
    EXPECT_EQ(Words(start, start + 3), (Words{0xe8bd0000 | saved, 0xe12fff1e, 0xe92d0000 | saved}));
    const u32* const end = std::find(start + 3, start + 16, bxR0) + 1;
    ASSERT_LE(end, start + 8);
    ASSERT_TRUE(firstFlush);
    EXPECT_EQ(*firstFlush, Range(start, end));
}
