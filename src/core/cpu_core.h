// The entry points through which the machine drives whichever CPU core is active.
#pragma once

#include "core/quiet_stretch.h"

struct CpuCoreInterface {
    int (*Init)(); // 0 on success.
    // Forgets everything that was derived from guest memory.
    void (*Reset)();
    // Runs from pc until requestCpuExit(), and can then be entered again.
    void (*Execute)();
    // Runs a stretch of code, for loops that wait for the guest to reach an address.
    void (*ExecuteBlock)();
    // Forgets what was derived from these words of guest memory.
    void (*Clear)(u32 address, u32 words);
    void (*Shutdown)();
};

inline const CpuCoreInterface* psxCpu = nullptr;

// Execute clears this as it returns. No stretch is quiet while it is set.
inline bool cpuExitRequested = false;

// Has Execute return at its next block exit outside every callback: there the register file
// describes the guest completely.
inline void requestCpuExit() {
    cpuExitRequested = true;
    endQuietStretch();
}
