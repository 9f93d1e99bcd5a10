#include "cdrom/controller.h"

#include "cdrom/disc_boot.h"
#include "cdrom/disc_image.h"
#include "cdrom/mdec.h"

void cdrReset() {}
u8 cdrRead0() {
    return 0;
}
u8 cdrRead1() {
    return 0;
}
u8 cdrRead2() {
    return 0;
}
u8 cdrRead3() {
    return 0;
}
void cdrWrite0(u8) {}
void cdrWrite1(u8) {}
void cdrWrite2(u8) {}
void cdrWrite3(u8) {}
void cdrInterrupt() {}
void cdrReadInterrupt() {}
void psxDma3(u32, u32, u32) {}
int cdrFreeze(gzFile, int) {
    return 0;
}
void mdecInit() {}
u32 mdecRead0() {
    return 0;
}
u32 mdecRead1() {
    return 0;
}
void mdecWrite0(u32) {}
void mdecWrite1(u32) {}
void psxDma0(u32, u32, u32) {}
void psxDma1(u32, u32, u32) {}
void mdec1DMAInterrupt() {}
int mdecFreeze(gzFile, int) {
    return 0;
}
int CDR_init() {
    return 0;
}
int CDR_open() {
    return 0;
}
int CDR_close() {
    return 0;
}
int CDR_shutdown() {
    return 0;
}
int CheckCdrom() {
    return -1;
}
int LoadCdrom() {
    return -1;
}
int LoadCdromFile(const char*, EXE_HEADER*) {
    return -1;
}
