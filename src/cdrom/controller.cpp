#include "cdrom/controller.h"

#include "cdrom/disc_image.h"
#include "cdrom/drive.h"
#include "cdrom/xa_decoder.h"
#include "core/interrupts.h"

#include <algorithm>

namespace {

// Written to ports 2 and 3 with an odd index, and to port 3 with an even one.
constexpr u8 resetParameters = 7;
constexpr u8 acknowledgeAll = 7;
constexpr u8 wantData = 0x80;

// The index selects what ports 1 to 3 mean, and only its low bit counts.
bool isIndexOdd() {
    return cdr.control & 1;
}

// The I/O page keeps what a port gave last.
u8 latch(u32 port, u8 value) {
    return ioRegister<u8>(io::cdrom + port) = value;
}

void emptyParameters() {
    cdr.paramCount = 0;
    cdr.paramWritePos = 0;
}

void acknowledge() {
    cdr.pendingInterrupt = CdrInterrupt::none;
    if (cdr.queuedStep == stepNone) {
        cdr.queuedStep = CdlSync;
        return;
    }
    if (cdr.queuedStep != CdlSync)
        scheduleEvent(eventCdr, cdr.queuedDelay);
    if (isReading() && !cdr.resultsPending)
        scheduleSector();
}

// The FIFOs' positions need nothing here: the guest too can drive them out of range, so they are
// checked where they are used.
void resumeAfterLoad(u32 transferPos) {
    cdr.transferPos = std::min(transferPos, rawSectorSize);
    if (!isReading())
        return;
    if (cdr.xaState == XaState::running && !canContinueXaStream(cdr.xa))
        cdr.xaState = XaState::starting;
    // The sector to be delivered next was in the reader's buffer, which is not stored.
    CDR_readTrack(cdr.seekTarget);
}

} // namespace

void cdrReset() {
    std::memset(&cdr, 0, sizeof cdr);
    cdr.currentTrack = 1;
    cdr.filterFile = 1;
    cdr.filterChannel = 1;
}

u8 cdrRead0() {
    cdr.control &= ~(controlResults | controlSector);
    cdr.control |= controlParamsReady | (cdr.resultsPending ? controlResults : 0) |
                   (cdr.sectorArrived ? controlSector : 0);
    return latch(0, cdr.control);
}

u8 cdrRead1() {
    if (!cdr.resultsPending)
        return latch(1, 0);
    const u8 position = cdr.resultReadPos++;
    if (cdr.resultReadPos == cdr.resultCount)
        cdr.resultsPending = 0;
    return latch(1, position < sizeof cdr.results ? cdr.results[position] : 0);
}

u8 cdrRead3() {
    if (!isInterruptPending())
        return latch(3, 0);
    return latch(3, isIndexOdd() ? static_cast<u8>(cdr.pendingInterrupt) | 0xe0 : 0xff);
}

void cdrWrite0(u8 value) {
    cdr.control = (cdr.control & ~controlIndex) | value;
    if (value == 0) {
        emptyParameters();
        cdr.resultsPending = 0;
    }
}

void cdrWrite1(u8 value) {
    cdr.lastCommand = value;
    cdr.sectorArrived = 0;
    if (!isIndexOdd())
        startCommand(value);
}

void cdrWrite2(u8 value) {
    if (!isIndexOdd()) {
        if (cdr.paramWritePos < sizeof cdr.params) {
            cdr.params[cdr.paramWritePos++] = value;
            ++cdr.paramCount;
        }
    } else if (value == resetParameters) {
        cdr.control &= ~controlIndex;
        emptyParameters();
        cdr.resultsPending = 1;
    } else {
        cdr.interruptEnable = value;
    }
}

void cdrWrite3(u8 value) {
    if (isIndexOdd() && value == acknowledgeAll)
        acknowledge();
    else if (!isIndexOdd() && value == wantData)
        requestData();
}

int cdrFreeze(gzFile file, int mode) {
    const StatePiece piece(file, mode);
    // Only this second copy of the position counts in a file.
    u32 transferPos = cdr.transferPos;
    piece.value(cdr);
    piece.value(transferPos);
    if (piece.loading())
        resumeAfterLoad(transferPos);
    return 0;
}
