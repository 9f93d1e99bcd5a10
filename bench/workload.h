// A piece of work whose cost scripts/bench counts in ARM instructions. It is run with two sizes and
// the counts are subtracted, so whatever it does once, to set itself up, is free.
#pragma once

#include "common/types.h"

struct Workload {
    const char* name;
    const char* title; // Its row in the table, with the unit.
    double target;     // Instructions for each unit at most; 0 for none.
    // Does the work `repeats` times over and returns how many units that came to.
    u64 (*run)(u32 repeats);
    // Where only a called function is to be counted: the same loop, calling one that just returns.
    u64 (*overhead)(u32 repeats) = nullptr;
};

// A static object of this type enters a workload in the table.
struct AddWorkload {
    explicit AddWorkload(const Workload& workload);
};
