// Which host register holds which guest register at the point being compiled. The operations emit
// the loads and stores that they need; translated code itself knows nothing of the cache.
#pragma once

#include "recompiler/arm/encoder.h"

#include <array>

namespace recompiler {

enum class HostState : u32 { free = 0, inUse = 1, reserved = 3, branchTemporary = 4 };

struct RegisterCache {
    struct Guest {
        arm::Reg armReg;
        bool mapped;
        bool dirty; // Newer than the register file.
    };

    struct Host {
        u32 mipsReg;
        HostState state;
        bool mapped;
        bool locked; // The instruction being compiled needs it.
    };

    static constexpr std::array allocOrder = {arm::r4, arm::r5, arm::r6, arm::r7,
                                              arm::r8, arm::r9, arm::r10};

    std::array<Guest, 32> mips;
    std::array<Host, arm::registerCount> arm;
    u32 allocNext; // In allocOrder. It carries on from block to block.
};

inline RegisterCache regcache;

// The host register of a guest register, locked. Only the first loads its value.
arm::Reg regMapRead(u32 mipsReg);
arm::Reg regMapWrite(u32 mipsReg);
void regSetDirty(u32 mipsReg);

// A copy of a guest register that a delay slot can neither change nor evict.
arm::Reg regBranchOperand(u32 mipsReg);
// Its register comes back with the next spill.
void regReleaseOperand(arm::Reg operand);

// Stores every dirty register and leaves the cache as it is, for a path that leaves the block.
void regWriteBackAll();
// Stores every dirty register and forgets every mapping. Branch operands stay.
void regFlushAll();

void regUnlockAll();
void regCacheReset();

} // namespace recompiler
