/*
 * Checks the text that the ARM and Thumb disassemblers print for single instruction words. Each
 * table pairs a word with its expected text, and expectLines runs every pair through the function
 * it is given, at one fixed address and with one set of labels. Branch targets in the tables
 * therefore depend on that address: moving it, or changing the labels, changes the expected texts.
 * The last test bypasses the tables to check a label too long for the buffer.
 */
#include "recompiler/arm/disassembler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Line {
    u32 word;
    const char* text;
};

constexpr u32 address = 0x1000;
// Two labels share 0x1010, and the first must win: "target" is expected, not "alias". The one
// before them matches no branch in the tables, so the search has to go past it.
constexpr disasm_label labels[] = {{0x2000, "other"}, {0x1010, "target"}, {0x1010, "alias"}};

// Both disassemblers have the same signature, so the type of one serves for either.
void expectLines(decltype(disasm_arm_instruction) disassemble, std::initializer_list<Line> lines) {
    for (const auto& [word, text] : lines) {
        // Filled anew for each word, so that a disassembler which writes nothing is caught, or, as
        // for Thumb's 0xe800, expected.
        char out[armDisassemblyBufferSize] = "untouched";
        disassemble(word, out, address, labels, std::size(labels));
        EXPECT_STREQ(out, text) << std::hex << word;
    }
}

} // namespace

TEST(ArmDisassembler, PrintsEveryArmForm) {
    // An immediate is eight bits rotated right by twice a four-bit field: 0xe3a01101 holds 1
    // rotated by 2, giving 0x40000000, and 0xe3a01fff holds 0xff rotated by 30, giving 0x3fc.
    // Branches count words from the address plus 8, so 0xeb000002 goes to 0x1000 + 8 + 8 = 0x1010,
    // which is "target". In 0xeafff000 the offset is negative and the target wraps below zero to
    // ffffd008.
    const std::initializer_list<Line> lines = {
        {0x10900001, "addnes r0, r0, r1"},
        {0xe0421283, "sub r1, r2, r3, lsl #5"},
        {0xe1821453, "orr r1, r2, r3, asr r4"},
        {0xe1a00061, "mov r0, r1, rrx #1"},
        {0xe1a00021, "mov r0, r1, lsr #32"},
        {0xe1a00881, "mov r0, r1, lsl #17"},
        {0xe1a00261, "mov r0, r1, ror #4"},
        {0xf3f024ff, "mvnnvs r2, #0xff000000"},
        {0xe3530001, "cmp r3, #0x1"},
        {0xe3a01101, "mov r1, #0x40000000"},
        {0xe3a01fff, "mov r1, #0x3fc"},
        {0xe14f3000, "mrs r3, spsr"},
        {0xe129f002, "msr cpsr_fc, r2"},
        {0xe328f20f, "msr cpsr_f, #0xf0000000"},
        {0xe12fff33, "bx r3"}, // blx
        {0xe12fff1e, "bx lr"},
        {0xe0110392, "muls r1, r2, r3"},
        {0xe0010992, "mul r1, r2, r9"},
        {0x00214392, "mlaeq r1, r2, r3, r4"},
        {0xe0c21493, "smull r1, r2, r3, r4"},
        {0xe0821493, "umull r1, r2, r3, r4"},
        {0xe1010092, "swp r0, r2, [r1]"},
        {0x11410092, "swpbne r0, r2, [r1]"},
        {0xe0400090, "undefined"},
        {0xe7901002, "ldr r1, [r0, r2]"},
        {0xe7401102, "strb r1, [r0, -r2, lsl #2]"},
        {0xe5b01004, "ldr r1!, [r0, #4]"},
        {0x14701fff, "ldrnebt r1, [r0], -#4095"},
        {0xe4b01004, "ldrt r1, [r0], #4"},
        {0xe4d01004, "ldrb r1, [r0], #4"},
        {0xe7f000f0, "undefined"},
        {0xe15011b0, "ldrh r1, [r0, -#16]"},
        {0x11d011b0, "ldrneh r1, [r0, #16]"},
        {0xe1d012bc, "ldrh r1, [r0, #44]"},
        {0xe0b010d2, "ldrsb r1, [r0], r2"},
        {0xe11010b9, "ldrh r1, [r0, -r9]"},
        {0xe1c010d0, "str r1, [r0, #0]"}, // ldrd
        {0xe92d4ff0, "stmdb sp!, {r4 - r11, lr}"},
        {0xe8900006, "ldmia r0, {r1, r2}"},
        {0xe8900000, "ldmia r0, {}"},
        {0xe800ffff, "stmda r0, {r0 - pc}"},
        {0x19fab6db, "ldmneib r10!, {r0, r1, r3, r4, r6, r7, r9, r10, r12, sp, pc}^"},
        {0xeb000002, "bl target"},
        {0x0b000000, "bleq 1008"},
        {0xeafff000, "b ffffd008"},
        {0xea400000, "b 1001008"},
        {0xef9f0002, "swi 0x9f0002"},
        {0x1f000010, "swine 0x10"},
        {0xec000000, "[implement me]"},
        {0xee000000, "[implement me]"},
    };
    expectLines(disasm_arm_instruction, lines);
}

TEST(ArmDisassembler, PrintsEveryThumbForm) {
    // Branches count halfwords from the address plus 4: 0xd1fe goes back two, to 0x1000, and
    // 0xe400 goes back 0x400, to 0x804. Only the low 16 bits matter, so 0xffff1c08 prints as
    // 0x1c08 does. The two halves of a long branch are printed apart, each with its raw 11 bits.
    const std::initializer_list<Line> lines = {
        {0x1151, "asr r1, r2, #5"},
        {0x0451, "lsl r1, r2, #17"},
        {0x1ad1, "sub r1, r2, r3"},
        {0x1dd1, "add r1, r2, #7"},
        {0x1c51, "add r1, r2, #1"},
        {0x1ed1, "sub r1, r2, #3"},
        {0x1e08, "mov r0, r1"}, // sub r0, r1, #0
        {0xffff1c08, "mov r0, r1"},
        {0x2dc8, "cmp r5, #200"},
        {0x4351, "mul r1, r2"},
        {0x46f1, "mov r9, lr"},
        {0x448c, "add r12, r1"},
        {0x4549, "cmp r1, r9"},
        {0x4770, "bx lr"},
        {0x4a05, "ldr r2, [pc, #20]"},
        {0x54d1, "strb r1, [r2, r3]"},
        {0x5ed1, "ldsh r1, [r2, r3]"},
        {0x68d1, "ldr r1, [r2, #12]"},
        {0x70d1, "strb r1, [r2, #3]"},
        {0x88d1, "ldrh r1, [r2, #6]"},
        {0x9304, "str r3, [sp, #16]"},
        {0x9b04, "ldr r3, [sp, #16]"},
        {0xa304, "add r3, pc, #16"},
        {0xab04, "add r3, sp, #16"},
        {0xb004, "add sp, #16"},
        {0xb040, "add sp, #256"},
        {0xb084, "sub sp, #16"},
        {0xb417, "push {r0 - r2, r4}"},
        {0xb510, "push {r4, lr}"},
        {0xbd10, "pop {r4, pc}"},
        {0xb803, "pop {r0, r1}"}, // Not ARMv4T, but of the same bits.
        {0xcb03, "ldmia r3!, {r0, r1}"},
        {0xd1fe, "bne 1000"},
        {0xd150, "bne 10a4"},
        {0xde02, "b 1008"},
        {0xdf10, "swi 16"},
        {0xe006, "b 1010"}, // Labels are for ARM code only.
        {0xe400, "b 804"},
        {0xe800, "untouched"},
        {0xf123, "bll 123"},
        {0xffff, "blh 7ff"},
    };
    expectLines(disasm_thumb_instruction, lines);
}

TEST(ArmDisassembler, CutsALongLabelToTheBuffer) {
    const std::string name(200, 'x');
    // The branch below has offset 0 and so goes to its own address plus 8, where the label is. The
    // label holds only a pointer, so name must outlive it.
    const disasm_label label{address + 8, name.c_str()};
    char out[armDisassemblyBufferSize];
    disasm_arm_instruction(0xea000000, out, address, &label, 1);
    // The "b " counts towards the limit, and one byte is kept for the terminator. The buffer
    // starts uninitialised, so the comparison also relies on that terminator being written.
    EXPECT_EQ(out, ("b " + name).substr(0, sizeof out - 1));
}
