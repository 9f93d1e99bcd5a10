// The high-level BIOS: host functions that stand in for the console's kernel.
#pragma once

// Builds the call tables and, while Config.hleBios is set, the kernel in guest memory.
void psxBiosInit();
void psxBiosShutdown();

// State files carry the kernel's own records inside the ROM buffer. The first call copies them
// there. The second, once the ROM has been loaded, makes Config.hleBios and the call tables follow
// it, and checks the records and copies them back.
void psxBiosStoreState();
void psxBiosRestoreState();
