#include "interpreter/disassembler.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(MipsDisassembler, PrintsEveryForm) {
    const struct {
        u32 word;
        std::string_view line;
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
        EXPECT_EQ(disasm_mips_instruction(word, buffer, pc), std::ssize(line));
        EXPECT_EQ(buffer, line);
    }
}
