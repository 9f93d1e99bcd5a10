// Turns ARM and Thumb instructions into assembler text, for listings of translated code. It knows
// ARMv4T: a later instruction prints as the one whose bits it shares.
#pragma once

#include "common/types.h"

// Every `out` below holds at least this many characters. That is room for any line but a branch to
// a label with a very long name, which is cut short.
constexpr std::size_t armDisassemblyBufferSize = 80;

struct disasm_label {
    u32 address;
    const char* name;
};

// Writes the line for the instruction at `address`. A branch shows the name of the first of the
// `count` labels that has its target's address.
void disasm_arm_instruction(u32 opcode, char* out, u32 address, const disasm_label* labels,
                            u32 count);

// The same for the low half of `opcode`, without regard to the labels. The words from 0xe800 to
// 0xefff, which ARMv4T lacks, leave `out` as it is.
void disasm_thumb_instruction(u32 opcode, char* out, u32 address, const disasm_label* labels,
                              u32 count);

// The pieces of a line.
void get_rlist(u32 list, char* out);
void disasm_arm_reg_operand(u32 number, char* out);
void disasm_arm_reg_operand2(u32 opcode, char* out);
void disasm_arm_mem_reg_operand2(u32 opcode, char* out);
void disasm_arm_imm_operand2(u32 opcode, char* out);

// A whole line around its last operand: data processing, a word or byte transfer, and a halfword or
// signed transfer.
void disasm_arm_data_proc(u32 opcode, const char* operand, char* out);
void disasm_arm_memory_transfer(u32 opcode, const char* offset, char* out);
void disasm_arm_memory_transfer2(u32 opcode, const char* offset, char* out);
