// The life cycle of the emulated machine: psxInit, psxReset, a core's Execute, psxShutdown.
#pragma once

// Chooses the CPU core and allocates guest memory. 0, or a negative number after a message.
int psxInit();

// Power-on reset. A BIOS image is run until it has finished its start-up.
void psxReset();

void psxShutdown();

// Runs the guest until it reaches biosShellEntry.
void psxExecuteBios();

// The same steps as services of the host. SysInit also reads the memory cards.
int SysInit();
void SysReset();
void SysClose();
void SysRunGui();
