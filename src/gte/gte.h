// The geometry coprocessor. Its registers are cp2Data and cp2Control of the register file.
#pragma once

#include "common/types.h"

// The funct field of a COP2 word, which alone decides what the word does.
enum class GteFunct : u32 {
    // clang-format off
    move  = 0x00, rtps  = 0x01, nclip = 0x06, op    = 0x0c, dpcs = 0x10, intpl = 0x11,
    mvmva = 0x12, ncds  = 0x13, cdp   = 0x14, ncdt  = 0x16, nccs = 0x1b, cc    = 0x1c,
    ncs   = 0x1e, nct   = 0x20, sqr   = 0x28, dcpl  = 0x29, dpct = 0x2a, avsz3 = 0x2d,
    avsz4 = 0x2e, rtpt  = 0x30, gpf   = 0x3d, gpl   = 0x3e, ncct = 0x3f,
    // clang-format on
};

// Moves, loads and stores. `pc` is the address after the instruction.
void gteMFC2(u32 word);
void gteCFC2(u32 word);
void gteMTC2(u32 word);
void gteCTC2(u32 word);
void gteLWC2(u32 word, u32 pc);
void gteSWC2(u32 word, u32 pc);

// Commands.
void gteRTPS();
void gteRTPT();
void gteNCLIP();
void gteAVSZ3();
void gteAVSZ4();
void gteNCS();
void gteNCT();
void gteNCCS();
void gteNCCT();
void gteNCDS();
void gteNCDT();
void gteCC();
void gteCDP();
void gteDCPL();
void gteDPCS();
void gteDPCT();
void gteINTPL();

// Commands with options in the instruction word.
void gteOP(u32 word);
void gteMVMVA(u32 word);
void gteSQR(u32 word);
void gteGPF(u32 word);
void gteGPL(u32 word);
