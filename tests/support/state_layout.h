// Where each piece of a state file begins in its inflated stream, and the stream's length: the
// header of 32 bytes and the reserved ones, then RAM, ROM, the I/O page, the CPU's registers, the
// GPU's record, the SPU's length and its record, and the devices' pieces.
#pragma once

#include <cstddef>

namespace stateLayout {

constexpr std::size_t ram = 36896, rom = 2134048, page = 2658336, registers = 2723872,
                      gpu = 2724808, spuLength = 3774416, serialPort = 3774420, cdrom = 3778816,
                      counters = 3822272, mdec = 3826352, size = 3830976;

} // namespace stateLayout
