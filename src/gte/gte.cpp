/*
 * Every move, load, store and command that gte.h declares has an empty body here, so a call
 * returns at once and leaves registers, memory and FLAG unchanged.
 */
#include "gte/gte.h"

void gteMFC2(u32) {}
void gteCFC2(u32) {}
void gteMTC2(u32) {}
void gteCTC2(u32) {}
void gteLWC2(u32, u32) {}
void gteSWC2(u32, u32) {}
void gteRTPS() {}
void gteRTPT() {}
void gteNCLIP() {}
void gteAVSZ3() {}
void gteAVSZ4() {}
void gteNCS() {}
void gteNCT() {}
void gteNCCS() {}
void gteNCCT() {}
void gteNCDS() {}
void gteNCDT() {}
void gteCC() {}
void gteCDP() {}
void gteDCPL() {}
void gteDPCS() {}
void gteDPCT() {}
void gteINTPL() {}
void gteOP(u32) {}
void gteMVMVA(u32) {}
void gteSQR(u32) {}
void gteGPF(u32) {}
void gteGPL(u32) {}
