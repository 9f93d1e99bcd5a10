// Most blocks end with nothing due. So update_hw works out how long that will last, and until then
// only counts down. Whoever brings something forward ends the stretch.
#pragma once

#include "common/types.h"

struct QuietStretch {
    u32 left;    // Cycles until something may be due.
    u32 eighths; // What the counters that tick every eighth cycle are owed.
    u32 length;  // Less `left`: the cycles that the other counters are owed.
};

inline QuietStretch quietStretch;

// The next update_hw looks at everything again.
inline void endQuietStretch() {
    quietStretch.length -= quietStretch.left;
    quietStretch.left = 0;
}
