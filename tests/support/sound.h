// Listening to the scripted device's sound.
#pragma once

#include "common/types.h"

#include <span>
#include <string>

// As 16-bit mono. The mixer makes 43200 samples for a second of NTSC frames, 45000 for one of PAL.
void saveWav(const std::string& path, std::span<const s16> samples, u32 rate = 43200);
