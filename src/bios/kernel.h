// Private to the high-level BIOS: the kernel's records, and what its families of calls share.
#pragma once

#include "core/registers.h"

#include <array>

namespace bios {

// A pointer that the guest has not given. 0 will not do: that is an address in RAM.
constexpr u32 noAddress = 0xffffffff;

// The C library's -1.
constexpr u32 callFailed = 0xffffffff;

using GeneralRegisters = std::array<u32, 32>;

struct SavedRegisters {
    GeneralRegisters gpr;
    u32 lo;
    u32 hi;
    u32 pc;
};

// The code that an interrupt has stopped.
struct InterruptedCode {
    SavedRegisters regs;
    u32 epc;
    u32 cause;
    u32 hooked; // The guest's hook has taken over, and has yet to call ReturnFromException.
};

enum class ThreadStatus : u32 { free, open, running };

struct ThreadControlBlock {
    ThreadStatus status;
    u32 mode; // Unused.
    GeneralRegisters reg;
    u32 resumePc;
};

struct CardFileDescriptor {
    std::array<char, 32> name;
    u32 mode;
    u32 offset;
    u32 size;  // Unused.
    u32 block; // The file's first; 0 before any file has been opened.
};

// What every game starts afresh.
struct GameRecords {
    std::array<u32, 8> SysIntRP = {};
    u32 jmp_int = noAddress;

    std::array<ThreadControlBlock, 8> Thread = {{{ThreadStatus::running, 0, {}, 0}}};
    u32 CurThread = 0;

    u32 pad_buf = noAddress;
    u32 pad_buf1 = noAddress;
    u32 pad_buf2 = noAddress;
    u32 pad_buf1len = 0;
    u32 pad_buf2len = 0;

    u32 heap_addr = noAddress;
    u32 heapEnd = 0;
    u32 tokenPosition = noAddress; // Where strtok goes on.
};

struct CardRecords {
    std::array<CardFileDescriptor, 32> FDesc = {};
    std::array<char, 64> ffile = {}; // The pattern of firstfile, with its device.
    u32 nfile = 1;                   // The directory frame at which the search goes on.
    u32 CardState = 0xffffffff;
};

// State files hold these byte for byte, so every pointer in them is a guest address.
inline InterruptedCode interrupted;
inline GameRecords kernel;
inline CardRecords cards;

static_assert(sizeof(InterruptedCode) == 152 && sizeof(ThreadControlBlock) == 140);
static_assert(sizeof(GameRecords) == 1192 && sizeof(CardRecords) == 1608);

// The registers that calls name.
inline u32& v0 = recRegs.gpr[reg::v0];
inline u32& a0 = recRegs.gpr[reg::a0];
inline u32& a1 = recRegs.gpr[reg::a1];
inline u32& a2 = recRegs.gpr[reg::a2];
inline u32& a3 = recRegs.gpr[reg::a3];
inline u32& s0 = recRegs.gpr[reg::s0];
inline u32& gp = recRegs.gpr[reg::gp];
inline u32& sp = recRegs.gpr[reg::sp];
inline u32& fp = recRegs.gpr[reg::fp];
inline u32& ra = recRegs.gpr[reg::ra];
inline u32& pc = recRegs.pc;

inline GeneralRegisters generalRegisters() {
    return std::to_array(psxRegs->gpr);
}

inline void setGeneralRegisters(const GeneralRegisters& values) {
    // Register 0 stays 0 whatever a state file has put into a record.
    for (u32 number = 1; number < values.size(); ++number)
        psxRegs->gpr[number] = values[number];
}

// Continues at the return address of a JumpBuffer, with its registers and this result.
void jumpThrough(u32 buffer, u32 result);

// Polls both ports into whatever the guest has registered.
void fillPadBuffers();

// Forgets a heap that does not lie in RAM.
void checkHeap(GameRecords& records);

// A program that Exec has started returns to the trap word here.
constexpr u32 execReturn = 0x8000;

// Where games look for the call tables, to patch the routines that they name.
constexpr u32 guestC0Table = 0x674;
constexpr u32 guestB0Table = 0x874;

} // namespace bios
