// The high-level BIOS: host functions that stand in for the console's kernel.
#pragma once

#include "common/types.h"

#include <span>

// Builds the call tables and, while Config.hleBios is set, the kernel in guest memory.
void psxBiosInit();
void psxBiosShutdown();

// State files carry the kernel's own records inside the ROM buffer. The first call copies them
// there. The second, once the ROM has been loaded, makes Config.hleBios and the call tables follow
// it, and copies the records back.
void psxBiosStoreState();
void psxBiosRestoreState();

// Whether a state file's ROM may be loaded: records that it carries for this kernel are whole and
// need nothing put right. A ROM without them (a BIOS image's, or one saved where the kernel keeps
// none) passes, and its game goes on with the kernel's records begun afresh.
bool psxBiosStateIsSound(std::span<const u8> rom);
