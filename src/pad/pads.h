// The two controller ports, and the bytes that a controller answers. Only the first has a pad in
// it.
#pragma once

#include "common/types.h"

// Life cycle; negative is failure.
int PAD1_init(long flags);
int PAD2_init(long flags);
int PAD1_open();
int PAD2_open();
int PAD1_close();
int PAD2_close();
int PAD1_shutdown();
int PAD2_shutdown();

// The flags of both init calls together.
inline int PadFlags = 0;

// Every other value is answered as a standard pad.
enum class PadType : u8 { mouse = 1, twist = 2, standard = 4, analogStick = 5, analogPad = 7 };

struct PadDataS {
    PadType padType = PadType::standard;
    u16 buttons = 0xffff; // 0 is pressed.
    u8 axes[4] = {};
    s8 mouseX = 0;
    s8 mouseY = 0;
};

// Each fills in the type and the buttons, or returns -1.
int PAD1_readPort1(PadDataS* pad);
int PAD1_readPort2(PadDataS* pad);
int PAD2_readPort1(PadDataS* pad);
int PAD2_readPort2(PadDataS* pad);

// The second byte of a reply.
constexpr u8 padIdMouse = 0x12;
constexpr u8 padIdTwist = 0x23;
constexpr u8 padIdStandard = 0x41;
constexpr u8 padIdAnalogStick = 0x53;
constexpr u8 padIdAnalogPad = 0x73;

// The id's low nibble counts the halfwords that follow the third byte, with 0 for 16.
constexpr u32 padDataBytes(u8 id) {
    return 2 * (id & 0x0f ? id & 0x0f : 16);
}

// A start poll builds a reply, in place of either port's last one, and returns its first byte. Each
// poll returns the next, whatever is sent, and 0xff past the end.
u8 _PADstartPoll(const PadDataS* pad);
u8 _PADpoll(u8 sent);
u8 PAD1_startPoll(long port);
u8 PAD1_poll(u8 sent);
u8 PAD2_startPoll(long port);
u8 PAD2_poll(u8 sent);

// The same by port, 0 or 1.
inline u8 startPadPoll(u32 port) {
    return port == 0 ? PAD1_startPoll(1) : PAD2_startPoll(2);
}

inline u8 pollPad(u32 port, u8 sent) {
    return port == 0 ? PAD1_poll(sent) : PAD2_poll(sent);
}
