#include "pad/serial_port.h"

#include "pad/memory_card.h"
#include "pad/pads.h"

u8 sioRead8() {
    return 0;
}
void sioWrite8(u8) {}
void sioWriteCtrl16(u16) {}
void sioInterrupt() {}
int sioFreeze(gzFile, int) {
    return 0;
}
int PAD1_init(long) {
    return 0;
}
int PAD2_init(long) {
    return 0;
}
int PAD1_open() {
    return 0;
}
int PAD2_open() {
    return 0;
}
int PAD1_close() {
    return 0;
}
int PAD2_close() {
    return 0;
}
int PAD1_shutdown() {
    return 0;
}
int PAD2_shutdown() {
    return 0;
}
void LoadMcds(char (&)[pathSize], char (&)[pathSize]) {}
