// The serial port, through which the guest talks to the pads and the memory cards.
#pragma once

#include "common/state_piece.h"

inline u16 StatReg = 5;
inline u16 ModeReg = 0;
inline u16 CtrlReg = 0;
inline u16 BaudReg = 0;

// How far a memory-card command has got; 0 outside one.
inline u32 mcdst = 0;

u8 sioRead8();
void sioWrite8(u8 value);
void sioWriteCtrl16(u16 value);

// The handler of eventSio.
void sioInterrupt();

int sioFreeze(gzFile file, int mode);
