// The GP0 commands, by the top byte of their first word.
#pragma once

#include "common/types.h"

#include <array>

namespace gpu {

// How many words follow the first.
extern const std::array<u8, 256> PacketSize;

// Each carries out the command in PacketBuffer.
extern const std::array<void (*)(), 256> gpuSendPackedDriver;

} // namespace gpu
