// The only three calls that go up the folder order. Each is defined in the folder named.
#pragma once

#include "core/instruction.h"

#include <array>

// bios/: serves the exception that has just been entered, and leaves in pc where to go on.
void psxBiosException();

// bios/: the work of each trap word. A handler finds pc at the word after the trap and leaves in it
// where to go on; ending the block is up to the CPU core.
using HleHandler = void (*)();
extern const std::array<HleHandler, 256> psxHLEt;

// Null for a trap number without a handler.
inline HleHandler hleHandlerOf(Instruction trap) {
    return trap.imm() < psxHLEt.size() ? psxHLEt[trap.imm()] : nullptr;
}

// frontend/: acts on the hot keys and returns the first pad's button word, in which 0 is pressed.
int ReadVekKeys();
