// Turns MIPS instruction words into assembler text, for listings of guest code.
#pragma once

#include "common/types.h"

// Room for the longest line, "swl zero, [zero - 32768]", and its NUL.
constexpr std::size_t mipsDisassemblyBufferSize = 25;

// Writes one line for the instruction at guest address `pc` into `buffer`, which holds at least
// mipsDisassemblyBufferSize characters. Returns the length of the line.
int disasm_mips_instruction(u32 word, char* buffer, u32 pc);
