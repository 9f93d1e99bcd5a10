// Fixtures that give a test a TestMachine.
#pragma once

#include "recompiler/recompiler.h"
#include "support/scripted_device.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

// On the interpreter.
class MachineTest : public testing::Test, protected TestMachine {};

// On each core that the host has: instantiate with RUN_ON_EACH_CORE(Fixture).
class EachCoreTest : public testing::TestWithParam<Core>, protected TestMachine {
protected:
    EachCoreTest() : TestMachine(GetParam()) {}
};

inline std::vector<Core> hostCores() {
    if (hostHasRecompiler)
        return {Core::interpreter, Core::recompiler};
    return {Core::interpreter};
}

inline std::string coreName(const testing::TestParamInfo<Core>& core) {
    return core.param == Core::interpreter ? "interpreter" : "recompiler";
}

#define RUN_ON_EACH_CORE(Fixture)                                                                  \
    INSTANTIATE_TEST_SUITE_P(, Fixture, testing::ValuesIn(hostCores()), coreName)

inline u32& gpr(u32 number) {
    return psxRegs->gpr[number];
}
