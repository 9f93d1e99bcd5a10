/*
 * Hands out host registers to guest registers while a block is compiled, emitting a load when a
 * value is first read and a store only when a dirty one is evicted or written back. The tables in
 * regcache describe the point being compiled, so calls must follow the order in which the emitted
 * code runs. A mapping stays locked until regUnlockAll; after that a spill may take its register.
 */
#include "recompiler/register_cache.h"

#include "recompiler/conventions.h"

namespace recompiler {
namespace {

constexpr auto& allocOrder = RegisterCache::allocOrder;

enum class MapMode { read, write, copy };

void writeBack(u32 mipsReg) {
    const RegisterCache::Guest& guest = regcache.mips[mipsReg];
    if (guest.dirty && mipsReg != reg::zero)
        arm::str(guest.armReg, regsBase, field::gpr(mipsReg));
}

void evict(arm::Reg armReg) {
    RegisterCache::Host& host = regcache.arm[armReg];
    if (host.mapped) {
        writeBack(host.mipsReg);
        regcache.mips[host.mipsReg] = {};
    }
    // The empty entry counts as free, but the walk finds it only if allocNext has not passed it
    // yet.
    host = {};
}

bool skipToFreeRegister() {
    for (; regcache.allocNext < allocOrder.size(); ++regcache.allocNext) {
        if (regcache.arm[allocOrder[regcache.allocNext]].state == HostState::free)
            return true;
    }
    return false;
}

// One walk forward, and a wholesale spill at its end, keeps compiling cheap. The spill always frees
// a register: two branch operands and the three of a delay slot are the most that are ever locked.
arm::Reg allocate() {
    if (!skipToFreeRegister()) {
        for (const arm::Reg armReg : allocOrder) {
            if (!regcache.arm[armReg].locked)
                evict(armReg);
        }
        regcache.allocNext = 0;
        skipToFreeRegister();
    }
    return allocOrder[regcache.allocNext++];
}

arm::Reg regMipsToArmHelper(u32 mipsReg, MapMode mode, HostState state) {
    const arm::Reg armReg = allocate();
    const bool mapped = mode != MapMode::copy;
    regcache.arm[armReg] = {mapped ? mipsReg : 0, state, mapped, true};
    if (mapped)
        regcache.mips[mipsReg] = {armReg, true, false};

    // The register holds a stale value until the instruction being compiled writes it.
    if (mode == MapMode::write)
        return armReg;
    if (mipsReg == reg::zero)
        arm::mov(armReg, arm::imm(0));
    else
        arm::ldr(armReg, regsBase, field::gpr(mipsReg));
    return armReg;
}

arm::Reg map(u32 mipsReg, MapMode mode) {
    const RegisterCache::Guest& guest = regcache.mips[mipsReg];
    if (!guest.mapped)
        return regMipsToArmHelper(mipsReg, mode, HostState::inUse);
    regcache.arm[guest.armReg].locked = true;
    return guest.armReg;
}

} // namespace

arm::Reg regMapRead(u32 mipsReg) {
    return map(mipsReg, MapMode::read);
}

arm::Reg regMapWrite(u32 mipsReg) {
    return map(mipsReg, MapMode::write);
}

void regSetDirty(u32 mipsReg) {
    // The register must be mapped: writeBack looks at dirty alone, and would store from whatever
    // armReg an empty entry names.
    regcache.mips[mipsReg].dirty = true;
}

arm::Reg regBranchOperand(u32 mipsReg) {
    if (!regcache.mips[mipsReg].mapped)
        return regMipsToArmHelper(mipsReg, MapMode::copy, HostState::branchTemporary);
    const arm::Reg armReg = regcache.mips[mipsReg].armReg;
    // Any store emitted here leaves the value in the host register, which so becomes the copy
    // without a load. A second operand from the same guest register is then loaded from the
    // register file, up to date by now.
    evict(armReg);
    regcache.arm[armReg] = {0, HostState::branchTemporary, false, true};
    return armReg;
}

void regReleaseOperand(arm::Reg operand) {
    // The state stays branchTemporary, so the walk passes over it until a spill evicts it.
    regcache.arm[operand].locked = false;
}

void regWriteBackAll() {
    for (u32 mipsReg = 0; mipsReg < regcache.mips.size(); ++mipsReg)
        writeBack(mipsReg);
}

void regFlushAll() {
    for (const RegisterCache::Guest& guest : regcache.mips) {
        if (guest.mapped)
            evict(guest.armReg);
    }
}

void regUnlockAll() {
    for (const arm::Reg armReg : allocOrder) {
        // Branch operands are unmapped, so they stay locked through the delay slot.
        if (regcache.arm[armReg].mapped)
            regcache.arm[armReg].locked = false;
    }
}

void regCacheReset() {
    regcache.mips.fill({});
    regcache.arm.fill({0, HostState::reserved, false, false});
    for (const arm::Reg armReg : allocOrder)
        regcache.arm[armReg] = {};
}

} // namespace recompiler
