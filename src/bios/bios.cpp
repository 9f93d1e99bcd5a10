#include "bios/bios.h"

#include "core/upcalls.h"

const std::array<HleHandler, 256> psxHLEt = {};

void psxBiosInit() {}
void psxBiosShutdown() {}
void psxBiosException() {}
void psxBiosStoreState() {}
void psxBiosRestoreState() {}
