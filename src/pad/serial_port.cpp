/*
 * Answers the guest's serial exchanges with pads and memory cards, one byte at a time. sioWrite8
 * passes each byte to the pad state, the card state or, when both are idle, to startExchange,
 * which picks the device by its address. The handlers place answers in buf and move parp. sioRead8
 * hands out buf[parp] without moving it, and reading index bufcount calls endAnswer, which takes a
 * card from header to address or stores a written sector. So the guest has to write and read in
 * turn. A control write of reset or zero drops the exchange.
 */
#include "pad/serial_port.h"

#include "core/clocks.h"
#include "core/interrupts.h"
#include "pad/memory_card.h"
#include "pad/pads.h"

#include <algorithm>
#include <optional>

namespace {

// Status register.
constexpr u16 statusIdle = 1u << 0 | 1u << 2; // Ready to send, and nothing left to send.
constexpr u16 statusAnswerWaits = 1u << 1;
constexpr u16 statusInterrupt = 1u << 9;

// Control register.
constexpr u16 controlSelect = 1u << 1;
constexpr u16 controlAcknowledge = 1u << 4;
constexpr u16 controlReset = 1u << 6;
constexpr u16 controlSecondPort = 1u << 13;

// The first byte of an exchange says which device is meant.
constexpr u8 addressPad = 0x01;
constexpr u8 addressCard = 0x81;

constexpr u8 padCommandBit = 0x40;
constexpr u8 padEnterSetup = 0x43;
constexpr u8 padGetStatus = 0x45;
constexpr u8 padIdInSetup = 0xf3;

constexpr u8 cardAcknowledge1 = 0x5c;
constexpr u8 cardAcknowledge2 = 0x5d;
constexpr u8 cardGood = 'G';
constexpr u8 cardh[] = {0x00, 0x00, 0x5a, 0x5d};

// The values of padst, mcdst and rdwr, which state files hold.
enum : u32 { padIdle, padAwaitsCommand, padReplies };
// State files hold these numbers, and sioFreeze accepts a loaded value up to the last name of each
// list, so the order and the last name both matter.
enum : u32 { cardIdle, cardHeader, cardAwaitsHigh, cardAwaitsLow, cardAwaitsData, cardData };
enum : u32 { noCommand, readCommand, writeCommand };

// The answers of the exchange. A sector that is being written lies in it from index 1 on, which
// makes each of its bytes the answer to the next.
constexpr u32 bufSize = 256;
std::array<u8, bufSize> buf;
u32 parp = 0;     // The index of the current answer; bufSize once the guest has run past the end.
u32 bufcount = 0; // The index of the last answer.
u32 padst = padIdle;
u32 rdwr = noCommand;
u8 adrH = 0;
u8 adrL = 0;

std::optional<u32> selectedPort() {
    if (!(CtrlReg & controlSelect))
        return std::nullopt;
    return CtrlReg & controlSecondPort ? 1 : 0;
}

u32 sectorNumber() {
    return u32{adrH} << 8 | adrL;
}

void scheduleInterrupt() {
    if (!Config.sioIrqAlways)
        scheduleEvent(eventSio, static_cast<u32>(PsxCycleMult * 200.0f));
}

void beginAnswer(u32 last) {
    parp = 0;
    bufcount = last;
}

void advance() {
    parp = std::min(parp + 1, bufSize);
}

void startExchange(u8 address) {
    if (address == addressPad) {
        if (const auto port = selectedPort())
            buf[0] = startPadPoll(*port);
        // The last index is provisional until takePadCommand knows the id. It must not be 0, or
        // reading the first answer would call endAnswer and clear the waiting flag.
        beginAnswer(2);
        padst = padAwaitsCommand;
    } else if (address == addressCard) {
        std::ranges::copy(cardh, buf.begin());
        beginAnswer(sizeof cardh - 1);
        mcdst = cardHeader;
        rdwr = noCommand;
    } else {
        return;
    }
    StatReg |= statusAnswerWaits;
    scheduleInterrupt();
}

void fetchPadAnswer(u8 sent) {
    if (const auto port = selectedPort(); port && parp < bufSize)
        buf[parp] = pollPad(*port, sent);
}

void takePadCommand(u8 command) {
    scheduleInterrupt();
    if (!(command & padCommandBit)) {
        padst = padIdle;
        return;
    }
    padst = padReplies;
    parp = 1;
    fetchPadAnswer(command);

    u8& id = buf[1];
    // The length is taken from the id before that is replaced: 0x41 gives 2 + 2 = 4, the last
    // index of a standard pad's five bytes, while 0xf3 would give 2 + 6 = 8.
    bufcount = 2 + padDataBytes(id);
    if (id == padIdStandard && command == padEnterSetup)
        id = padEnterSetup;
    else if (id == padIdStandard && command == padGetStatus)
        id = padIdInSetup;
}

void takePadByte(u8 value) {
    advance();
    fetchPadAnswer(value);
    // A pad acknowledges every byte but the last.
    if (parp == bufcount)
        padst = padIdle;
    else
        scheduleInterrupt();
}

void takeCardCommand(u8 command) {
    parp = 1;
    if (command == 'R')
        rdwr = readCommand;
    else if (command == 'W')
        rdwr = writeCommand;
    else
        mcdst = cardIdle;
}

void prepareSectorRead() {
    constexpr u32 dataAt = 4;
    constexpr u32 checksumAt = dataAt + cardSectorSize;
    std::ranges::copy(std::array{cardAcknowledge1, cardAcknowledge2, adrH, adrL}, buf.begin());
    if (const auto port = selectedPort()) {
        // A sector that the card does not have reads as zeros.
        std::fill_n(&buf[dataAt], cardSectorSize, 0);
        std::ranges::copy(memoryCards[*port].sector(sectorNumber()), &buf[dataAt]);
    }
    buf[checksumAt] = adrH ^ adrL ^ cardChecksum({&buf[dataAt], cardSectorSize});
    buf[checksumAt + 1] = cardGood;
    bufcount = checksumAt + 1;
}

// The sector's first byte arrives with the write that starts the data phase, so it is put at index
// 1 here; takeCardByte adds the other 127 at 2 to 128. The trailer lies at 129 to 131, and reading
// index 131 leads to commitSector.
void prepareSectorWrite(u8 firstByte) {
    constexpr u32 trailerAt = 1 + cardSectorSize;
    buf[0] = adrL;
    buf[1] = firstByte;
    std::ranges::copy(std::array{cardAcknowledge1, cardAcknowledge2, cardGood}, &buf[trailerAt]);
    bufcount = trailerAt + 2;
}

// Runs only once the guest has read the final answer, and takes the port from CtrlReg as it is at
// that moment. Sector 258, from high byte 1 and low byte 2, starts at 33024; numbers from 1024 up
// are not written.
void commitSector() {
    if (const auto port = selectedPort(); port && sectorNumber() < cardSectorCount)
        memoryCards[*port].write(sectorNumber() * cardSectorSize, {&buf[1], cardSectorSize});
}

void takeCardByte(u8 value) {
    scheduleInterrupt();
    switch (mcdst) {
    case cardHeader:
        if (rdwr == noCommand)
            takeCardCommand(value);
        else
            advance();
        break;
    case cardAwaitsHigh:
        adrH = value;
        buf[0] = 0;
        // Only index 0 is used, but with 1 as the last index, reading it does not call endAnswer,
        // so the waiting flag stays set for the next byte.
        beginAnswer(1);
        mcdst = cardAwaitsLow;
        break;
    case cardAwaitsLow:
        adrL = value;
        buf[0] = adrH;
        beginAnswer(1);
        mcdst = cardAwaitsData;
        break;
    case cardAwaitsData:
        parp = 0;
        if (rdwr == readCommand)
            prepareSectorRead();
        else if (rdwr == writeCommand)
            prepareSectorWrite(value);
        mcdst = cardData;
        break;
    case cardData:
        advance();
        // At parp 1 the second byte goes to index 2, at parp 127 the last one to index 128. From
        // parp 128 on nothing is stored, which leaves the trailer intact.
        if (rdwr == writeCommand && parp < cardSectorSize)
            buf[parp + 1] = value;
        break;
    }
}

// The guest has read the last byte of an answer.
void endAnswer() {
    StatReg &= ~statusAnswerWaits;
    if (mcdst == cardData) {
        mcdst = cardIdle;
        if (rdwr == writeCommand)
            commitSector();
    }
    if (padst == padReplies)
        padst = padIdle;
    if (mcdst == cardHeader) {
        mcdst = cardAwaitsHigh;
        StatReg |= statusAnswerWaits;
    }
}

} // namespace

u8 sioRead8() {
    if (!(StatReg & statusAnswerWaits) || parp >= bufSize)
        return 0;
    const u8 answer = buf[parp];
    if (parp == bufcount)
        endAnswer();
    return answer;
}

void sioWrite8(u8 value) {
    if (padst == padAwaitsCommand)
        takePadCommand(value);
    else if (padst == padReplies)
        takePadByte(value);
    else if (mcdst != cardIdle)
        takeCardByte(value);
    else
        startExchange(value);
}

void sioWriteCtrl16(u16 value) {
    // The acknowledge bit acts once and is not kept, so writing 0x0010 alone leaves CtrlReg at 0
    // and resets the port too.
    CtrlReg = value & ~controlAcknowledge;
    if (value & controlAcknowledge)
        StatReg &= ~statusInterrupt;
    if ((CtrlReg & controlReset) || CtrlReg == 0) {
        StatReg = statusIdle;
        padst = padIdle;
        mcdst = cardIdle;
        parp = 0;
        cancelEvent(eventSio);
    }
}

void sioInterrupt() {
    StatReg |= statusInterrupt;
    raiseInterrupt(Irq::serial);
}

int sioFreeze(gzFile file, int mode) {
    const StatePiece piece(file, mode);
    // Each takes up a word, whatever its own size.
    const auto words = [&piece](auto&... values) {
        ((piece.value(values), piece.filler(4 - sizeof values)), ...);
    };
    piece.bytes(buf);
    words(StatReg, ModeReg, CtrlReg, BaudReg, bufcount, parp, mcdst, rdwr, adrH, adrL, padst);
    piece.filler(4096);

    // A file can hold any number here. The indexes are brought back within buf, with 256 still
    // allowed for parp as its past-the-end value, and an unknown state becomes idle.
    if (piece.loading()) {
        bufcount = std::min(bufcount, bufSize - 1);
        parp = std::min(parp, bufSize);
        padst = padst <= padReplies ? padst : padIdle;
        mcdst = mcdst <= cardData ? mcdst : cardIdle;
        rdwr = rdwr <= writeCommand ? rdwr : noCommand;
    }
    return 0;
}
