// The rates that turn seconds, frames and CD sectors into guest cycles.
#pragma once

#include "core/quiet_stretch.h"

constexpr u32 cyclesPerPercent = 338688;
constexpr u32 palFrameRate = 50;
constexpr u32 ntscFrameRate = 60;
constexpr u32 cdSectorRate = 75;

// The emulated clock as a percentage of the console's, and what follows from it.
inline u32 PsxClockMult = 100;
inline u32 PsxClock = 100 * cyclesPerPercent;
inline u32 PsxPALClock = 100 * cyclesPerPercent / palFrameRate;
inline u32 PsxNTSCClock = 100 * cyclesPerPercent / ntscFrameRate;
inline u32 PsxCDClock = 100 * cyclesPerPercent / cdSectorRate;

// Guest cycles charged for each translated instruction. The CPU core is reset after a change.
inline float PsxCycleMult = 2.0f;

inline void setClockPercent(u32 percent) {
    PsxClockMult = percent;
    PsxClock = percent * cyclesPerPercent;
    PsxPALClock = PsxClock / palFrameRate;
    PsxNTSCClock = PsxClock / ntscFrameRate;
    PsxCDClock = PsxClock / cdSectorRate;
    endQuietStretch();
}
