#include "spu/spu.h"

int SPU_init() {
    return 0;
}
int SPU_open() {
    return 0;
}
int SPU_close() {
    return 0;
}
int SPU_shutdown() {
    return 0;
}
u16 SPU_readRegister(u32) {
    return 0;
}
void SPU_writeRegister(u32, u16) {}
void SPU_readDMAMem(u16*, int) {}
void SPU_writeDMAMem(const u16*, int) {}
void SPU_async(u32) {}
void SPU_playADPCMchannel(const xa_decode_t*) {}
int SPU_freeze(u32, SPUFreeze_t*) {
    return 1;
}
