/*
 * Runs single GTE commands on small sets of registers and compares the results with the values
 * written into each case. check clears the registers, fills FLAG with ones, writes the given runs,
 * calls the command and then compares just the registers that the case lists. Commands that take
 * their options from the instruction word are wrapped by with and mvmva, so that check can call
 * them like the rest.
 */
#include "core/registers.h"
#include "gte/gte.h"
#include "gte/registers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace gte;

namespace {

// Values for a run of registers, from the one named on.
struct Registers {
    // bank keeps an address, not a copy, so a run can be built before check clears the registers
    // and still be written to them afterwards.
    Registers(DataRegister first, std::vector<s64> run)
        : bank(psxRegs->cp2Data), number(first), values(std::move(run)) {}
    Registers(ControlRegister first, std::vector<s64> run)
        : bank(psxRegs->cp2Control), number(first), values(std::move(run)) {}

    u32* bank;
    u32 number;
    std::vector<s64> values;
};

using State = std::initializer_list<Registers>;

// The low half is cut to 16 bits first, so that a negative one does not fill the upper half:
// halves(-1, 2) is 0x2ffff.
constexpr s64 halves(s32 low, s32 high) {
    return static_cast<u16>(low) | static_cast<u32>(high) << 16;
}

// Runs a command with a FLAG that it must clear, and all registers zero but those given.
void check(const char* what, const std::function<void()>& command, State given, State expected) {
    recRegs = {};
    psxRegs->cp2Control[FLAG] = 0xffffffff;
    // The bindings are copies, so stepping number leaves shared runs such as whiteLights unchanged
    // for the next case.
    for (auto [bank, number, values] : given) {
        for (const s64 value : values)
            bank[number++] = static_cast<u32>(value);
    }
    command();
    for (auto [bank, number, values] : expected) {
        for (const s64 value : values) {
            EXPECT_EQ(bank[number], static_cast<u32>(value))
                << what << (bank == psxRegs->cp2Data ? ": data " : ": control ") << number;
            ++number;
        }
    }
}

std::function<void()> with(void command(u32), u32 word) {
    return [=] {
        command(word);
        EXPECT_EQ(psxRegs->code, word);
    };
}

// sf shifts products right by 12; lm raises the lower limit of IR1 to IR3 from -0x8000 to 0 in
// MVMVA.
constexpr u32 sf = 1 << 19;
constexpr u32 lm = 1 << 10;

std::function<void()> mvmva(u32 mx, u32 v, u32 cv, u32 options = 0) {
    return with(gteMVMVA, mx << 17 | v << 15 | cv << 13 | options);
}

// Elements are packed two to a register, row by row, so the ones (0x1000) of the diagonal fall in
// the low halves of the first, third and fifth.
const std::vector<s64> identity = {0x1000, 0, 0x1000, 0, 0x1000};
const std::vector<s64> oneToNine = {halves(1, 2), halves(3, 4), halves(5, 6), halves(7, 8), 9};
const Registers whiteLights[] = {{L11L12, identity}, {LR1LR2, identity}};

} // namespace

// clang-format off
TEST(GteCommands, RtpsProjectsAndPushesBothFifos) {
    // A quarter turn about Z takes (100, 50, 200) to (-50, 100, 200); the factor is 0.25.
    check("ordinary", gteRTPS,
          {{R11R12, {halves(0, -0x1000), halves(0, 0x1000), 0, 0, 0x1000, 8, 20, 800}},
           {OFX, {160 << 16, 120 << 16, halves(250, -1), halves(-256, 1), 0x1000000}},
           {VXY0, {halves(100, 50), halves(200, -1)}},
           {SXY0, {1, 2, 3, 4, halves(5, 9), 6, 7, halves(8, 9)}}},
          {{MAC0, {0xc00000, -42, 120, 1000}}, {IR0, {0xc00, -42, 120, 1000}},
           {SXY0, {2, 3, halves(149, 150), 4, halves(6, 9), 7, 8, halves(1000, 9)}}, {FLAG, {0}}});
    // Z is -5, so SZ3 is limited to 0 and the factor to 2: X becomes 20. IR3 still holds the
    // signed -5 and sets no flag.
    check("behind the eye", gteRTPS, {{TRX, {10, -10, -5}}},
          {{SZ3, {0}}, {SXY2, {halves(20, -20)}}, {IR3, {-5}}, {FLAG, {0x80060000}}});
    // H is 0, so the screen position is the offset alone, rounded down: -1 >> 16 is -1. Limiting
    // IR0 sets bit 12, which does not raise the summary bit 31.
    check("no distance", gteRTPS, {{TRX, {99, 99, 5}}, {OFX, {7 << 16, -1, 0, 9, -1}}},
          {{SXY2, {halves(7, -1)}}, {MAC0, {-1}}, {IR0, {0}}, {FLAG, {0x1000}}});
    // The screen follows the limited IR1 and IR2, not MAC1 and MAC2; the factor is 1/256.
    check("beside the screen's axes", gteRTPS, {{TRX, {0x10000, -0x10000, 0x100}}, {H, {1}}},
          {{SXY2, {halves(127, -128)}}, {MAC1, {0x10000, -0x10000}}, {IR1, {0x7fff, -0x8000}},
           {FLAG, {0x81800000}}});
    // The factor is 2, so MAC0 is 0x7fff * 0x20000 = 0xfffe0000. IR0 is limited from the full sum
    // to 0xfff; taken as a signed 32-bit word the sum would be negative and give 0.
    check("sums of more than 32 bits", gteRTPS,
          {{TRX, {0x8000, -0x8001, 1}}, {OFX, {0x7fffffff, -0x80000000LL, 2, 0x7fff, 0}}},
          {{SXY2, {halves(0x3ff, -0x400)}}, {MAC0, {0xfffe0000}}, {IR0, {0xfff, 0x7fff, -0x8000}},
           {FLAG, {0x81807000}}});
}

TEST(GteCommands, TheDivideIsExactAndLimitedAboveTwo) {
    for (u32 z = 1; z <= 0xffff; z += 1 + z / 64) {
        // The heights sit on both sides of the limit: 2 * z gives exactly 0x20000 and must not set
        // the flag, while 2 * z + 1 must, as long as neither is cut by the 16-bit mask.
        for (const u32 h : {1u, 320u, z - 1, z, (2 * z) & 0xffff, (2 * z + 1) & 0xffff, 0xffffu}) {
            const s64 q = (u64{h} << 32) / (z << 16);
            check("with DQA 1, MAC0 is the factor", gteRTPS, {{TRZ, {z}}, {H, {h, 1}}},
                  {{MAC0, {std::min<s64>(q, 0x20000)}}});
            ASSERT_EQ((psxRegs->cp2Control[FLAG] & 0x20000) != 0, q > 0x20000) << h << " / " << z;
        }
    }
}

TEST(GteCommands, RtptFillsTheFifosAndKeepsTheLastVertex) {
    check("ordinary", gteRTPT,
          {{R11R12, identity}, {H, {100, 16}}, {SZ3, {77}}, {SXYP, {4}},
           {VXY0, {halves(10, 20), 100, halves(-30, 40), 200, halves(80, -40), 400}}},
          {{SXY0, {halves(10, 20), halves(-15, 20), halves(20, -10), 4, 77, 100, 200, 400}},
           {MAC0, {0x40000, 80, -40, 400}}, {IR0, {0x40, 80, -40, 400}}, {FLAG, {0}}});
    // X is 0xfffe and Z 0x1fffd, both over their limits. Bit 22 stays clear because IR3 is limited
    // for the last vertex alone, whose Z is 1.
    check("the first vertex flags its depth and IR1, but not IR3", gteRTPT,
          {{R11R12, {0x2000, 0, 0, 0, 0x4000, 0, 0, 1}}, {VXY0, {0x7fff, 0x7fff}}},
          {{SZ1, {0xffff, 1, 1}}, {IR1, {0, 0, 1}}, {FLAG, {0x81040000}}});
}

TEST(GteCommands, WindingAndAverageDepth) {
    check("area", gteNCLIP, {{SXY0, {halves(-1, -2), halves(9, -2), halves(3, 5)}}},
          {{MAC0, {70}}, {FLAG, {0}}});
    // 0xffff * 0xffff is 0xfffe0001, more than a signed word holds; MAC0 wraps without a flag.
    check("wrapping area", gteNCLIP,
          {{SXY0, {halves(-0x8000, -0x8000), halves(0x7fff, -0x8000), halves(0, 0x7fff)}}},
          {{MAC0, {0xfffe0001}}, {FLAG, {0}}});
    const Registers depths{SZ0, {1000, halves(100, 1), 200, 0x8000}};
    check("three", gteAVSZ3, {depths, {ZSF3, {0x800, 0x400}}},
          {{MAC0, {16534}}, {OTZ, {16534}}, {FLAG, {0}}});
    check("four", gteAVSZ4, {depths, {ZSF3, {0x800, 0x400}}}, {{OTZ, {8517}}, {FLAG, {0}}});
    check("too far", gteAVSZ4, {depths, {ZSF4, {0x2000}}}, {{OTZ, {0xffff}}, {FLAG, {0x80040000}}});
    // The scale 0xf000 is read as -0x1000. The negative average is limited to 0 in the low half of
    // OTZ, and the upper half keeps 0x1234.
    check("negative", gteAVSZ3, {depths, {ZSF3, {0xf000}}, {OTZ, {0x12345678}}},
          {{MAC0, {-33068}}, {OTZ, {0x12340000}}, {FLAG, {0x80040000}}});
}

TEST(GteCommands, Lighting) {
    // The intensities are (14, 32, 50), and the light is 1000 more than (228, 516, 804) / 2.
    check("both matrices", gteNCS,
          {{VXY0, {halves(0x1000, 0x2000), 0x3000}}, {L11L12, oneToNine}, {RBK, {1000, 1000, 1000}},
           {LR1LR2, {halves(0x800, 0x1000), halves(0x1800, 0x2000), halves(0x2800, 0x3000),
                     halves(0x3800, 0x4000), 0x4800}},
           {RGB, {0x2c000000}}, {RGB0, {1, 2, 3}}},
          {{MAC1, {1114, 1258, 1402}}, {IR1, {1114, 1258, 1402}}, {RGB0, {2, 3, 0x2c574e45}},
           {FLAG, {0}}});
    check("facing away", gteNCS,
          {whiteLights[0], whiteLights[1], {VXY0, {-1, -1}}, {RBK, {16, -16, 32}}},
          {{MAC1, {16, 0, 32}}, {FLAG, {0x81c00000}}});
    check("too bright", gteNCS, {{RBK, {0x10000000}}},
          {{MAC1, {0x7fff000}}, {IR1, {0x7fff}}, {RGB2, {0xff}}, {FLAG, {0x81200000}}});
    check("a product of more than 32 bits", gteNCCS,
          {{RBK, {0x1000, 0x7fff000, 0x800}}, {RGB, {0x408080}}},
          {{MAC1, {0x800, 0x3fff800, 0x200}}, {RGB2, {0x20ff80}}, {FLAG, {0x80900000}}});
    // Blue, unlike in NCCS, wraps before the shift: 0x1000010 * 0x80 = 0x80000800 becomes
    // -0x7ffff800, and -0x7ffff8 after it.
    check("from the IR vector", gteCC,
          {whiteLights[1], {IR1, {0x1000, -0x1000, 0}}, {BBK, {0x1000010}}, {RGB, {0x801033}}},
          {{MAC1, {0x330, -0x100, -0x7ffff8}}, {IR1, {0x330, 0, 0}}, {RGB2, {0x33}},
           {FLAG, {0x80d80000}}});
}

TEST(GteCommands, DepthCueing) {
    const Registers light{RBK, {0x1000, 0x1000, 0x800}};
    const Registers colour{RGB, {0x30402080}}; // Lit, it is (0x800, 0x200, 0x200).
    const Registers fog{RFC, {0x400, 0xa00, 0x200}};
    // Normals and IR1 to IR3 are 0 in these cases, so the light is the back colour alone and both
    // commands must give the same.
    for (const auto command : {gteNCDS, gteCDP}) {
        check("near", command, {light, colour, fog}, {{MAC1, {0x800, 0x200, 0x200}}, {FLAG, {0}}});
        check("a quarter", command, {light, colour, fog, {IR0, {0x400}}},
              {{IR1, {0x700, 0x400, 0x200}}, {RGB2, {0x30204070}}});
        check("far", command, {light, colour, fog, {IR0, {0x1000}}}, {{MAC1, fog.values}});
        // Red wraps to -2^31 and lies too far below the fog; green lies too far above it.
        check("limited", command,
              {{RBK, {0x1000000}}, colour, {RFC, {0x7fffff, -0x800000}}, {IR0, {0x1000}}},
              {{MAC1, {-0x780010, -0x80000, 0}}, {IR1, {0, 0, 0}}, {FLAG, {0x81b00000}}});
        // Lit, red (0x4000800 * 2) lies 0x8000000 above the fog, as far as the limit allows, and
        // reaches it; green (0x2aab055 * 3) lies 0x90000ff above it and moves 0x8000000 towards it.
        check("at the lower limit", command,
              {{RBK, {0x4000800, 0x2aab055}}, {RGB, {0x30000302}}, {RFC, {0x10, -0xfff0}},
               {IR0, {0x1000}}},
              {{MAC1, {0x10, 0x10, 0}}, {IR1, {0x10, 0x10, 0}}, {RGB2, {0x30000101}},
               {FLAG, {0x80800000}}});
    }
    // CDP does not limit its light at 0 as the normal commands do: -0x1000 * 0x80 >> 8 is -0x800,
    // and half the way to a fog of 0 leaves -0x400.
    check("unlimited light", gteCDP, {whiteLights[1], {IR1, {-0x1000}}, colour, {IR0, {0x800}}},
          {{MAC1, {-0x400}}});
}

TEST(GteCommands, TripleCommandsShadeEachNormal) {
    // The colours halve from one command to the next: NCCT multiplies by the colour 0x80, and NCDT
    // goes half the way to black as well.
    const std::pair<void (*)(), std::vector<s64>> cases[] = {
        {gteNCT, {0x38000080, 0x38004000, 0x38200000}},
        {gteNCCT, {0x38000040, 0x38002000, 0x38100000}},
        {gteNCDT, {0x38000020, 0x38001000, 0x38080000}},
    };
    for (const auto& [command, colours] : cases) {
        check("the first normal faces away from one light", command,
              {whiteLights[0], whiteLights[1], {IR0, {0x800}},
               {VXY0, {halves(0x800, -1), 0, halves(0, 0x400), 0, 0, 0x200, 0x38808080}}},
              {{RGB0, colours}, {IR1, {0, 0, colours[2] >> 12 & 0xfff}}, {FLAG, {0x80800000}}});
    }
}

TEST(GteCommands, InterpolationTowardsTheFarColour) {
    const Registers half{IR0, {0x800}};
    check("a colour", gteDPCS, {{RGB, {0x20302010}}, {RFC, {0x300, -0x400, 0x10000}}, half},
          {{MAC1, {0x200, -0x100, 0x42ff}}, {IR1, {0x200, -0x100, 0x42ff}}, {RGB2, {0x20ff0020}},
           {FLAG, {0x580000}}});
    check("the FIFO, whose first entry is limited", gteDPCT,
          {{RGB, {0x20ffffff}}, {RGB0, {0x01000000, 0x02102040, 0x03204080}}, {RFC, {0x8000}}},
          {{RGB0, {0x20000000, 0x20102040, 0x20204080}}, {IR1, {0x800, 0x400, 0x200}},
           {FLAG, {0x81000000}}});
    check("the FIFO, all the way to a far colour below black", gteDPCT,
          {{RGB, {0x20000000}}, {RGB0, {0x01000010, 0x02000020, 0x03000030}},
           {RFC, {-0x100, 0x10, 0}}, {IR0, {0x1000}}},
          {{RGB0, {0x20000100, 0x20000100, 0x20000100}}, {IR1, {-0x100, 0x10, 0}},
           {FLAG, {0x200000}}});
    // Rounding is downwards: 3 moved half the way to 0 adds -1.5, taken as -2, and leaves 1.
    check("the IR vector", gteINTPL, {{IR0, {0x800, 0x100, -0x100, 3}}, {RFC, {0x300, -0x300, 0}}},
          {{IR1, {0x200, -0x200, 1}}, {RGB2, {0x20}}, {FLAG, {0x100000}}});
    check("a lit colour", gteDCPL,
          {{RGB, {0x804020}}, {IR0, {0x800, 0x1000, 0x800, -0x1000}}, {RFC, {0x60, 0x40, 0}}},
          {{IR1, {0x400, 0x300, -0x400}}, {RGB2, {0x3040}}, {FLAG, {0x80000}}});
}

TEST(GteCommands, MvmvaSelectsItsOperands) {
    const ControlRegister matrices[] = {R11R12, L11L12, LR1LR2};
    const ControlRegister offsets[] = {TRX, RBK, RFC};
    const Registers vectors[] = {{VXY0, {halves(1, 10), -100}}, {VXY1, {halves(1, 10), -100}},
                                 {VXY2, {halves(1, 10), -100}}, {IR1, {0x10001, 10, -100}}};
    for (u32 mx = 0; mx < 3; ++mx) {
        for (u32 v = 0; v < 4; ++v) {
            // Over the twelve cases each offset meets each matrix and each vector.
            const u32 cv = (mx + v) % 3;
            // The first row is 1 + 20 - 300 + 1000 = 721. X from IR1 is written as 0x10001, of
            // which just the low half may count.
            check("selection", mvmva(mx, v, cv),
                  {{matrices[mx], oneToNine}, vectors[v], {offsets[cv], {1000, 0, -1000}}},
                  {{IR1, {721, -546, -1813}}, {FLAG, {0}}});
        }
    }
    // OFX is where a fourth matrix would begin; filling it shows that mx 3 reads nothing from
    // there.
    check("no matrix", mvmva(3, 0, 0, lm), {{OFX, oneToNine}, vectors[0], {TRX, {5, -6, 0x8000}}},
          {{MAC1, {5, -6, 0x8000}}, {IR1, {5, 0, 0x7fff}}, {FLAG, {0x80c00000}}});
    check("no offset", mvmva(0, 0, 3, sf), {{R11R12, identity}, vectors[0], {ZSF3, {1, 1}}},
          {{MAC1, {1, 10, -100}}});
}

TEST(GteCommands, MvmvaFlagsOnlyTheOverflowOfItsLastSum) {
    // Three products of 0x40000000 add up to 0xc0000000, which wraps to -0x40000000 unflagged; bit
    // 24 is the limit of IR1.
    check("a wrapping row", mvmva(0, 0, 3),
          {{R11R12, {0x80008000, 0x8000}}, {VXY0, {0x80008000, 0x8000}}},
          {{MAC1, {-0x40000000}}, {FLAG, {0x81000000}}});
    const s64 top = 0x7fffffff;
    // IR1 is limited from the wrapped MAC1, hence -0x8000 though the true sum is positive. The
    // second row just reaches the top and is no overflow.
    check("above", mvmva(0, 3, 0, sf), {{R11R12, identity}, {IR1, {1, 0, 0}}, {TRX, {top, top}}},
          {{MAC1, {top + 1, top, 0}}, {IR1, {-0x8000, 0x7fff}}, {FLAG, {0x85800000}}});
    check("the third row", mvmva(0, 3, 0, sf), {{R11R12, identity}, {IR3, {1}}, {TRZ, {top}}},
          {{FLAG, {0x81400000}}});
    check("below", mvmva(0, 3, 0, sf), {{R11R12, identity}, {IR2, {-2}}, {TRY, {-top}}},
          {{MAC2, {top}}, {FLAG, {0x90800000}}});
}

TEST(GteCommands, VectorArithmetic) {
    // IR3 is used as a whole word, 0xc000, whose square 0x90000000 is negative as a signed word;
    // IR3 is then limited to 0.
    check("square", with(gteSQR, 0), {{IR1, {-0x8000, -3, 0xc000}}},
          {{MAC1, {0x40000000, 9, 0x90000000}}, {IR1, {0x7fff, 9, 0}}, {FLAG, {0x81400000}}});
    check("square, sf", with(gteSQR, sf), {{IR1, {-0x8000, 0x800}}}, {{MAC1, {0x40000, 0x400}}});
    const Registers ir{IR0, {0x800, 0x200, -0x301, 0x400}};
    // The rotation's diagonal (1, 5, 9) is one operand. The first result is 0x400 * 5 + 0x301 * 9
    // = 0x2f09; the third stays negative although lm is set.
    check("cross", with(gteOP, lm), {{R11R12, oneToNine}, ir},
          {{IR1, {0x2f09, 0xe00, -0xd01}}, {FLAG, {0}}});
    check("cross, sf", with(gteOP, sf), {{R11R12, oneToNine}, ir}, {{IR1, {2, 0, -1}}});
    check("scale", with(gteGPF, 0), {ir}, {{MAC1, {0x100000, -0x180800, 0x200000}}});
    check("scale, sf", with(gteGPF, sf), {ir, {MAC1, {9, 9, 9}}, {RGB2, {7}}},
          {{IR1, {0x100, -0x181, 0x200}}, {RGB1, {7, 0x200010}}, {FLAG, {0x100000}}});
    check("accumulate, without sf", with(gteGPL, 0),
          {{IR0, {3, 0x100, -0x200, 0x10}}, {MAC1, {1, 2, 3}}},
          {{MAC1, {0x301, -0x5fe, 0x33}}, {IR1, {0x301, -0x5fe, 0x33}}, {RGB2, {0x030030}},
           {FLAG, {0x100000}}});
    check("accumulate", with(gteGPL, sf), {ir, {MAC1, {0x10, 1, 0x7fffffff}}},
          {{MAC1, {0x110, -0x180, 0x800001ff}}, {IR1, {0x110, -0x180, -0x8000}}, {RGB2, {0x11}},
           {FLAG, {0x580000}}});
}
TEST(GteCommands, NeutralFactorsPassTheirInputsThrough) {
    check("a colour moved by nothing", gteDPCS, {{RGB, {0x20302010}}},
          {{MAC1, {0x100, 0x200, 0x300}}, {IR1, {0x100, 0x200, 0x300}}, {RGB2, {0x20302010}},
           {FLAG, {0}}});
    // Red is 0x8000 from the far colour, so its flag is due even though IR0 is 0: the limit cannot
    // be skipped when nothing moves.
    check("a distance that is limited all the same", gteDPCS, {{RGB, {0x10}}, {RFC, {0x8100}}},
          {{MAC1, {0x100}}, {FLAG, {0x81000000}}});
    check("the IR vector moved by nothing", gteINTPL, {{IR1, {-0x100, 0x7f0, 0x123}}},
          {{MAC1, {-0x100, 0x7f0, 0x123}}, {IR1, {-0x100, 0x7f0, 0x123}}, {RGB2, {0x127f00}},
           {FLAG, {0x200000}}});
    check("a lit colour moved by nothing", gteDCPL,
          {{RGB, {0x40}}, {IR0, {0, 0x1000}}, {RFC, {0x123}}},
          {{MAC1, {0x400, 0, 0}}, {RGB2, {0x40}}, {FLAG, {0}}});
    // The result is sixteen times the far colour: 0x123 becomes 0x1230.
    check("a lit colour moved all the way", gteDCPL,
          {{RGB, {0x40}}, {IR0, {0x1000, 0x1000}}, {RFC, {0x123}}},
          {{MAC1, {0x1230, 0, 0}}, {RGB2, {0xff}}, {FLAG, {0x200000}}});
    check("scaled by one", with(gteGPF, sf), {{IR0, {0x1000, 0x100, -0x200, 0x7fff}}},
          {{MAC1, {0x100, -0x200, 0x7fff}}, {IR1, {0x100, -0x200, 0x7fff}}, {RGB2, {0xff0010}},
           {FLAG, {0x180000}}});
    check("nothing accumulated", with(gteGPL, 0),
          {{IR0, {0, 1, 2, 3}}, {MAC1, {0x10, -0x9000, 0x123456}}},
          {{MAC1, {0x10, -0x9000, 0x123456}}, {IR1, {0x10, -0x8000, 0x7fff}}, {RGB2, {0xff0001}},
           {FLAG, {0x80d80000}}});
    // (3, 15, 27) is three times the diagonal (1, 5, 9).
    check("parallel to the diagonal", with(gteOP, 0), {{R11R12, oneToNine}, {IR1, {3, 15, 27}}},
          {{MAC1, {0, 0, 0}}, {IR1, {0, 0, 0}}, {FLAG, {0}}});
    check("collinear", gteNCLIP, {{SXY0, {halves(0, 0), halves(2, 4), halves(5, 10)}}},
          {{MAC0, {0}}, {FLAG, {0}}});
}
// clang-format on
