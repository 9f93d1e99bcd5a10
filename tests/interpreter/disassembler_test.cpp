/*
 * Checks the disassembler's text for single instruction words, given the word, a caller's buffer
 * and the address used to work out branch and jump targets. The first test compares whole lines
 * and their returned lengths, with the special spellings and edge cases. The second goes through
 * the names group by group, collects the numbers it has seen, and then expects "unknown" for the
 * remaining opcodes and functions.
 */
#include "interpreter/disassembler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

TEST(MipsDisassembler, PrintsEveryForm) {
    const struct {
        u32 word;
        std::string_view line;
        // Rows without an address use 0, where a backward branch wraps: offset -2 gives 0 + 4 - 8,
        // printed as fffffffc.
        u32 pc = 0;
    } cases[] = {
        {0x00000000, "nop"},
        {0x00000040, "sll zero, zero, 1"},
        {0x24040005, "li a0, 5"},
        {0x24a4fffb, "addiu a0, a1, -5"},
        {0x2004fffb, "addi a0, zero, -5"},
        {0x3c018001, "lui at, 0x8001"},
        {0x34220123, "ori v0, at, 0x123"},
        {0x3000ffff, "andi zero, zero, 0xffff"},
        {0x10a40003, "beq a1, a0, 80010010", 0x80010000},
        {0x1fc0fffe, "bgtz s8, fffffffc"},
        {0x04a3ffff, "bgezl a1, 80010000", 0x80010000},
        {0x04910001, "bgezal a0, 00000008"},
        {0x04840000, "??? a0, 00000004"},
        {0x0c004000, "jal 80010000", 0x80010000},
        {0x0bf00060, "j bfc00180", 0xbfc00100},
        {0x08000001, "j 90000004", 0x8ffffffc}, // The delay slot's region counts.
        {0x8fbf0010, "lw ra, [sp + 16]"},
        {0xafbffff0, "sw ra, [sp - 16]"},
        {0xa8008000, "swl zero, [zero - 32768]"}, // The longest line.
        {0x00052080, "sll a0, a1, 2"},
        {0x00851021, "addu v0, a0, a1"},
        {0x00851027, "not v0, a0, a1"},
        {0x00852004, "sllv a0, a0, a1"},
        {0x03e00008, "jr ra"},
        {0x0080f809, "jalr a0"},
        {0x00801809, "jalr v1, a0"},
        {0x00001010, "mfhi v0"},
        {0x00800011, "mthi a0"},
        {0x00850018, "mult a0, a1"},
        {0x0000000c, "unknown"}, // syscall
        {0x42000010, "unknown"}, // rfe
        {0x0000003f, "unknown"}, // A function beyond the name table.
        {0xc8000000, "unknown"}, // lwc2, an opcode beyond the name table.
    };
    for (const auto& [word, line, pc] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << word);
        char buffer[mipsDisassemblyBufferSize];
        // The returned length leaves out the terminating null.
        EXPECT_EQ(disasm_mips_instruction(word, buffer, pc), std::ssize(line));
        // The comparison reads the buffer up to its null, so a missing terminator or leftover text
        // would show here.
        EXPECT_EQ(buffer, line);
    }
}

TEST(MipsDisassembler, NamesEveryInstructionInItsForm) {
    struct Named {
        u32 number;
        std::string_view name;
    };
    // One group of instructions that share a word layout and print the same operands, so that only
    // the name differs between them.
    struct Form {
        std::vector<Named> instructions;
        u32 (*word)(u32 number); // With rd a0, rs a1, rt a2, shift amount 3 and immediate -2.
        std::string_view operands;
    };
    // The shift amount is present in each of these words, though only the shifts by a constant
    // print it.
    const auto special = [](u32 funct) { return 0x00a62000 | 3 << 6 | funct; };
    const auto immediate = [](u32 op) { return op << 26 | 0x00a6fffe; };
    // Opcode 1 is fixed here, and the rt field selects the branch.
    const auto regimm = [](u32 rt) { return 0x04a0fffe | rt << 16; };
    // clang-format off
    const Form forms[] = {
        {{{4, "sllv"}, {6, "srlv"}, {7, "srav"}, {10, "movz"}, {11, "movn"}, {32, "add"},
          {33, "addu"}, {34, "sub"}, {35, "subu"}, {36, "and"}, {37, "or"}, {38, "xor"},
          {39, "not"}, {42, "slt"}, {43, "sltu"}}, special, " a0, a1, a2"},
        {{{24, "mult"}, {25, "multu"}, {26, "div"}, {27, "divu"}, {28, "madd"}, {29, "maddu"}},
         special, " a1, a2"},
        {{{8, "jr"}, {17, "mthi"}, {19, "mtlo"}}, special, " a1"},
        {{{16, "mfhi"}, {18, "mflo"}}, special, " a0"},
        {{{0, "sll"}, {2, "srl"}, {3, "sra"}}, special, " a0, a2, 3"},
        {{{8, "addi"}, {9, "addiu"}, {10, "slti"}, {11, "sltiu"}}, immediate, " a2, a1, -2"},
        {{{12, "andi"}, {13, "ori"}, {14, "xori"}}, immediate, " a2, a1, 0xfffe"},
        {{{15, "lui"}}, immediate, " a2, 0xfffe"},
        // Branch targets from pc 0x100.
        {{{4, "beq"}, {5, "bne"}}, immediate, " a1, a2, 000000fc"},
        {{{6, "blez"}, {7, "bgtz"}}, immediate, " a1, 000000fc"},
        {{{0, "bltz"}, {1, "bgez"}, {2, "bltzl"}, {3, "bgezl"}, {16, "bltzal"}, {17, "bgezal"},
          {18, "bltzall"}, {19, "bgezall"}, {4, "???"}, {31, "???"}}, regimm, " a1, 000000fc"},
        {{{32, "lb"}, {33, "lh"}, {34, "lwl"}, {35, "lw"}, {36, "lbu"}, {37, "lhu"}, {38, "lwr"},
          {40, "sb"}, {41, "sh"}, {42, "swl"}, {43, "sw"}, {46, "swr"}}, immediate, " a2, [a1 - 2]"},
    };
    // clang-format on
    std::set<u32> namedOps = {0, 1, 2, 3}, namedFunctions = {9};
    for (const auto& [instructions, word, operands] : forms) {
        for (const auto& [number, name] : instructions) {
            // The unary plus turns a lambda into a function pointer, so the builder itself tells
            // which set a number belongs to. Numbers built by regimm go into neither, as opcode 1
            // is already listed.
            if (word == +special)
                namedFunctions.insert(number);
            else if (word == +immediate)
                namedOps.insert(number);
            char buffer[mipsDisassemblyBufferSize];
            disasm_mips_instruction(word(number), buffer, 0x100);
            // Branches are decoded at 0x100 with offset -2, hence 0x104 - 8 = 0xfc in the
            // operands.
            EXPECT_EQ(buffer, std::string(name) + std::string(operands))
                << std::hex << word(number);
        }
    }
    // Every other opcode and function has no name.
    for (u32 number = 0; number < 64; ++number) {
        // Opcode and function are six-bit fields, so 0 to 63 covers them completely.
        char buffer[mipsDisassemblyBufferSize];
        if (!namedOps.contains(number)) {
            disasm_mips_instruction(immediate(number), buffer, 0x100);
            EXPECT_STREQ(buffer, "unknown") << number;
        }
        if (!namedFunctions.contains(number)) {
            disasm_mips_instruction(special(number), buffer, 0x100);
            EXPECT_STREQ(buffer, "unknown") << number;
        }
    }
}
