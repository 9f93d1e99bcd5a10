#include "pad/pads.h"

#include "core/upcalls.h"

#include <algorithm>

namespace {

// What the data line reads while nothing drives it.
constexpr u8 noAnswer = 0xff;
constexpr u8 dataFollows = 0x5a;

constexpr u8 stdpar[] = {0x00, padIdStandard, dataFollows, 0, 0};
constexpr u8 mousepar[] = {0x00, padIdMouse, dataFollows, 0, 0, 0, 0};
constexpr u8 analogpar[] = {0x00, 0, dataFollows, 0, 0, 0, 0, 0, 0};

// Places in a reply.
constexpr int idAt = 1;
constexpr int buttonsAt = 3;
constexpr int movementAt = 5;

u8 buf[256];
int bufcount = 0; // The index of the reply's last byte.
int bufc = 0;     // The index of the next byte to hand out.

void beginReply(std::span<const u8> layout) {
    std::ranges::copy(layout, buf);
    bufcount = static_cast<int>(layout.size()) - 1;
    bufc = 0;
}

void beginAnalogReply(u8 id, const PadDataS& pad) {
    beginReply(analogpar);
    buf[idAt] = id;
    std::ranges::copy(pad.axes, buf + movementAt);
}

} // namespace

int PAD1_init(long flags) {
    PadFlags |= static_cast<int>(flags);
    return 0;
}

int PAD2_init(long flags) {
    return PAD1_init(flags);
}

// clang-format off
int PAD1_open()     { return 0; }
int PAD2_open()     { return 0; }
int PAD1_close()    { return 0; }
int PAD2_close()    { return 0; }
int PAD1_shutdown() { return 0; }
int PAD2_shutdown() { return 0; }
// clang-format on

int PAD1_readPort1(PadDataS* pad) {
    pad->padType = PadType::standard;
    pad->buttons = static_cast<u16>(ReadVekKeys());
    return 0;
}

// Each component reads its own port. Asked for the other, the first finds nothing there, the
// second an idle pad.
int PAD1_readPort2(PadDataS*) {
    return -1;
}

int PAD2_readPort1(PadDataS* pad) {
    pad->padType = PadType::standard;
    pad->buttons = PadDataS{}.buttons;
    return 0;
}

int PAD2_readPort2(PadDataS*) {
    return -1;
}

u8 _PADstartPoll(const PadDataS* pad) {
    switch (pad->padType) {
    case PadType::mouse:
        beginReply(mousepar);
        buf[movementAt] = static_cast<u8>(pad->mouseX);
        buf[movementAt + 1] = static_cast<u8>(pad->mouseY);
        break;
    case PadType::twist: beginAnalogReply(padIdTwist, *pad); break;
    case PadType::analogStick: beginAnalogReply(padIdAnalogStick, *pad); break;
    case PadType::analogPad: beginAnalogReply(padIdAnalogPad, *pad); break;
    default: beginReply(stdpar);
    }
    storeUnaligned(buf + buttonsAt, pad->buttons);
    return _PADpoll(0);
}

u8 _PADpoll(u8) {
    return bufc <= bufcount ? buf[bufc++] : noAnswer;
}

u8 PAD1_startPoll(long) {
    PadDataS pad;
    PAD1_readPort1(&pad);
    return _PADstartPoll(&pad);
}

u8 PAD1_poll(u8 sent) {
    return _PADpoll(sent);
}

u8 PAD2_startPoll(long) {
    PadDataS pad;
    PAD2_readPort2(&pad);
    return _PADstartPoll(&pad);
}

u8 PAD2_poll(u8) {
    return noAnswer;
}
