// The geometry coprocessor's registers by number, and the bits of its FLAG register.
#pragma once

#include "common/types.h"

namespace gte {

// clang-format off
// Indexes of `cp2Data`.
enum DataRegister : u32 {
    VXY0, VZ0,  VXY1, VZ1,  VXY2, VZ2,  RGB,  OTZ,
    IR0,  IR1,  IR2,  IR3,  SXY0, SXY1, SXY2, SXYP,
    SZ0,  SZ1,  SZ2,  SZ3,  RGB0, RGB1, RGB2, RES1,
    MAC0, MAC1, MAC2, MAC3, IRGB, ORGB, LZCS, LZCR,
};

// Indexes of `cp2Control`. Of two elements in one register, the first is in the low half.
enum ControlRegister : u32 {
    R11R12, R13R21, R22R23, R31R32, R33, TRX,  TRY,  TRZ, // Rotation and translation.
    L11L12, L13L21, L22L23, L31L32, L33, RBK,  GBK,  BBK, // Light directions and back colour.
    LR1LR2, LR3LG1, LG2LG3, LB1LB2, LB3, RFC,  GFC,  BFC, // Light colours and far colour.
    OFX,    OFY,    H,      DQA,    DQB, ZSF3, ZSF4, FLAG,
};
// clang-format on

// Channels 0, 1 and 2 are X, Y and Z, or red, green and blue.
constexpr u32 flagMacUnderflow(u32 channel) {
    return 1u << 29 >> channel;
}

// The last channel's bit is also the first of flagChannelLimited.
constexpr u32 flagMacOverflow(u32 channel) {
    return 1u << 26 >> channel;
}

constexpr u32 flagChannelLimited(u32 channel) {
    return 1u << 24 >> channel;
}

constexpr u32 flagColourLimited(u32 channel) {
    return 1u << 21 >> channel;
}

constexpr u32 flagDepthLimited = 1u << 18;
constexpr u32 flagDivideLimited = 1u << 17;
constexpr u32 flagScreenXLimited = 1u << 14;
constexpr u32 flagScreenYLimited = 1u << 13;
constexpr u32 flagIr0Limited = 1u << 12;

// A command ends with the summary set if any of the summarised bits is.
constexpr u32 flagSummary = 1u << 31;
constexpr u32 flagsSummarised = 0x7f87e000;

} // namespace gte
