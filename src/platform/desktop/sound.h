// The desktop's sound, which keeps in step with the console's frames.
#pragma once

#include "common/types.h"

void endSoundFrame(u32 framesPerSecond);
