// Translates a block of guest code in one pass: each word goes straight to its emitter.
#pragma once

#include "core/instruction.h"
#include "core/registers.h"

namespace recompiler {

// In guest words. Code that runs on without a jump gets an exit here.
constexpr u32 longestBlock = 1024;

// Compiles the block at psxRegs->pc, which must have a slot, and enters it there. Returns its host
// address. No translated code may be running.
u32 recRecompile();

// What the emitters work from.
inline u32 pc = 0;    // The guest address of the next word to fetch.
inline u32 oldpc = 0; // That of the block's first word.
inline bool end_block = false;

inline Instruction current() {
    return {psxRegs->code};
}

inline u32 wordsCompiled() {
    return (pc - oldpc) / 4;
}

// Fetches the word at pc and emits its code.
void compileNextWord();

} // namespace recompiler
