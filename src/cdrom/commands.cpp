// The controller's command set. A command acts when it is written, answers at the command event,
// and may answer once more after the guest has acknowledged that.
#include "cdrom/controller.h"
#include "cdrom/disc_image.h"
#include "cdrom/drive.h"
#include "common/config.h"
#include "core/interrupts.h"

#include <algorithm>
#include <utility>

namespace {

constexpr u32 pauseDelay = 0x40000;
constexpr s32 highestTrack = 170;

// With this in interruptEnable the guest polls for the replies to its commands.
constexpr u8 repliesMasked = 0x18;

CdrStat cdrstat;

// These commands are dropped before they take effect, so they neither set the busy flag nor
// displace a queued step.
bool isIgnored(u8 command) {
    return command == 18 || command == 23 || command == 24 || command == 29 || command > CDlReadToc;
}

// Plays from the last position set, or from the start of the current track if that position is all
// zero. CdlForward does not know the disc's last track, so the number is capped here.
void startAudio() {
    DiscPosition start = cdr.seekTarget;
    if (start == DiscPosition{}) {
        CDR_getTN(cdr.tocTracks);
        cdr.currentTrack = std::min<s32>(cdr.currentTrack, cdr.tocTracks[1]);
        CDR_getTD(static_cast<u8>(cdr.currentTrack), cdr.trackStart);
        // CDR_getTD delivers frame, second, minute; the swap puts the minute first, as
        // DiscPosition takes it.
        std::swap(cdr.trackStart[0], cdr.trackStart[2]);
        start = {cdr.trackStart[0], cdr.trackStart[1], cdr.trackStart[2]};
    }
    // Without CD audio only the sound is left out. The playing flag is still set, so stopAudio
    // will later clear the drive's status bit.
    if (!Config.cddaOff)
        CDR_play(start);
    cdr.audioPlaying = 1;
}

void stopAudio() {
    if (!cdr.audioPlaying)
        return;
    if (!Config.cddaOff)
        CDR_stop();
    cdr.driveStatus &= ~drivePlaying;
    cdr.audioPlaying = 0;
}

// What a command does as soon as it is written. Returns the step that answers it.
CdrStep takeEffect(CdrStep command) {
    switch (command) {
    case CdlSetloc:
        stopReading();
        cdr.seekTarget = fromBcd({cdr.params[0], cdr.params[1], cdr.params[2]});
        // Makes the next read report a seek to the new position.
        cdr.seekDone = 0;
        break;
    case CdlPlay: startAudio(); break;
    case CdlForward:
        if (cdr.currentTrack < highestTrack)
            ++cdr.currentTrack;
        break;
    case CdlBackward:
        if (cdr.currentTrack > 1)
            --cdr.currentTrack;
        break;
    case CdlReadN:
    case CdlReadS:
        stopReading();
        cdr.readKind = command == CdlReadN ? ReadKind::normal : ReadKind::stream;
        cdr.xaState = XaState::starting;
        cdr.dataRequest = DataRequest::awaitingSector;
        // The read itself starts in startReading, once the command event comes; until then only
        // its kind and state are recorded.
        return stepReadStart;
    case CdlStandby:
    case CdlStop:
    case CdlPause:
    case CdlInit:
    case CdlReset:
        // Sound and reading end at once, although the reply comes later.
        stopAudio();
        stopReading();
        break;
    case CdlMute: cdr.xaAudioOn = 0; break;
    case CdlDemute: cdr.xaAudioOn = 1; break;
    case CdlSetfilter:
        cdr.filterFile = cdr.params[0];
        cdr.filterChannel = cdr.params[1];
        break;
    case CdlSetmode: cdr.driveMode = cdr.params[0]; break;
    default: break;
    }
    return command;
}

// Most commands start the motor. Returns the status from then on.
u8 spinUp() {
    return cdr.driveStatus |= driveSpinning;
}

// The two types of reply: a command has been taken, or it has been carried out.
void taken(std::initializer_list<u8> bytes) {
    setReply(CdrInterrupt::acknowledge, bytes);
}

void completed(u8 status) {
    setReply(CdrInterrupt::complete, {status});
}

// Whatever lies before the track counts as its start.
DiscPosition withinTrack(DiscPosition position) {
    // Borrows a minute so that the seconds do not go below zero: 3 minutes 0 seconds becomes 2
    // minutes and 60 - leadInSeconds seconds. With no minute to borrow, the position lies before
    // the track.
    if (position.second < leadInSeconds) {
        if (position.minute == 0)
            return {};
        --position.minute;
        position.second += 60;
    }
    position.second -= leadInSeconds;
    return position;
}

// The last read position is in BCD. It is decoded for the subtraction and encoded again, while the
// absolute position goes out unchanged.
void replyWithPosition() {
    const DiscPosition absolute = cdr.lastReadPos;
    const DiscPosition relative = toBcd(withinTrack(fromBcd(absolute)));
    constexpr u8 track = 1;
    constexpr u8 index = 1;
    taken({track, index, relative.minute, relative.second, relative.frame, absolute.minute,
           absolute.second, absolute.frame});
}

// Replies twice: now, with the status from before the seek bit is set, and again in the step
// `done`, which clears that bit.
void startSeek(CdrStep done) {
    taken({spinUp()});
    cdr.driveStatus |= driveSeeking;
    AddIrqQueue(done, commandDelay);
}

// The acknowledgement is built before the seeking and reading bits are set, so the guest first
// sees them in a later status. If the read was stopped in the meantime, there is no reply.
void startReading() {
    if (!isReading())
        return;
    taken({spinUp()});
    if (!cdr.seekDone) {
        cdr.driveStatus |= driveSeeking;
        cdr.seekDone = 1;
    }
    cdr.driveStatus |= driveReading;
    ReadTrack();
    scheduleSector();
}

void answer(CdrStep step) {
    switch (step) {
    case CdlSync:
    case CdlSetloc:
    case CdlMute:
    case CdlDemute:
    case CdlSetfilter:
    case CdlSetmode: taken({spinUp()}); break;
    // Answers without spinUp, so asking for the status does not start the motor.
    case CdlNop:
        taken({cdr.driveStatus});
        CDR_getStatus(&cdrstat);
        break;
    case CdlPlay:
        taken({spinUp()});
        cdr.driveStatus |= drivePlaying;
        break;
    case CdlForward:
    case CdlBackward:
    case CdlStandby: completed(spinUp()); break;
    case CdlStop:
        // Cleared first, so that the reply already shows the motor stopped.
        cdr.driveStatus &= ~driveSpinning;
        completed(cdr.driveStatus);
        break;
    case CdlPause:
        taken({cdr.driveStatus});
        // cdrInterrupt has just cleared the busy flag; it is set again for the second half of the
        // pause.
        cdr.control |= controlBusy;
        AddIrqQueue(stepPauseDone, commandDelay);
        break;
    case stepPauseDone:
        cdr.driveStatus &= ~driveReading;
        completed(spinUp());
        break;
    case CdlInit:
        cdr.driveStatus = driveSpinning;
        taken({cdr.driveStatus});
        AddIrqQueue(stepInitDone, commandDelay);
        break;
    case stepInitDone: completed(cdr.driveStatus); break;
    case CdlGetmode:
        taken({spinUp(), static_cast<u8>(cdr.driveMode), static_cast<u8>(cdr.filterFile),
               static_cast<u8>(cdr.filterChannel), 0, 0});
        break;
    case CdlGetlocL: {
        const u8* const head = cdr.transfer;
        taken({head[0], head[1], head[2], head[3], head[4], head[5], head[6], head[7]});
        break;
    }
    case CdlGetlocP: replyWithPosition(); break;
    case CdlGetTN:
        CDR_getTN(cdr.tocTracks);
        taken({spinUp(), toBcd(cdr.tocTracks[0]), toBcd(cdr.tocTracks[1])});
        break;
    // The track number arrives in BCD. The reply runs from minute to frame, the reverse of the
    // order in trackStart.
    case CdlGetTD:
        cdr.tdTrack = fromBcd(cdr.params[0]);
        CDR_getTD(cdr.tdTrack, cdr.trackStart);
        taken({spinUp(), toBcd(cdr.trackStart[2]), toBcd(cdr.trackStart[1]),
               toBcd(cdr.trackStart[0])});
        break;
    case CdlSeekL:
        startSeek(stepSeekLDone);
        // A read that follows this seek will not report another one.
        cdr.seekDone = 1;
        break;
    case CdlSeekP: startSeek(stepSeekPDone); break;
    case stepSeekLDone:
    case stepSeekPDone:
        cdr.driveStatus &= ~driveSeeking;
        completed(spinUp());
        break;
    case CdlReset:
        cdr.driveStatus = driveSpinning;
        taken({cdr.driveStatus});
        break;
    case CDlReadToc:
        taken({spinUp()});
        AddIrqQueue(stepReadTocDone, commandDelay);
        break;
    case stepReadTocDone: completed(spinUp()); break;
    case stepReadStart: startReading(); break;
    default: break; // Commands 25 and 26 are accepted and never answered.
    }
}

} // namespace

// Replaces the previous reply, read or not, and rewinds the read position. The bytes must fit in
// cdr.results; the longest reply built here has 8. The interrupt is only noted, and cdrInterrupt
// raises it.
void setReply(CdrInterrupt type, std::initializer_list<u8> bytes) {
    std::ranges::copy(bytes, cdr.results);
    cdr.resultCount = static_cast<u8>(bytes.size());
    cdr.resultReadPos = 0;
    cdr.resultsPending = 1;
    cdr.pendingInterrupt = type;
}

// Holds a single step, so a second call replaces the first. While a reply awaits its
// acknowledgement only the delay is kept; otherwise the command event is scheduled at once. A
// follow-up queued right after taken() therefore waits for the guest.
void AddIrqQueue(CdrStep step, u32 delay) {
    cdr.queuedStep = step;
    if (isInterruptPending())
        cdr.queuedDelay = delay;
    else
        scheduleEvent(eventCdr, delay);
}

void startCommand(u8 command) {
    if (isIgnored(command))
        return;
    const CdrStep step = takeEffect(CdrStep{command});
    cdr.control |= controlBusy;
    // A new command discards a reply not yet acknowledged. This must precede AddIrqQueue, which
    // would otherwise hold the step back instead of scheduling it.
    cdr.pendingInterrupt = CdrInterrupt::none;
    AddIrqQueue(step, command == CdlPause ? pauseDelay : commandDelay);
}

void cdrInterrupt() {
    // The guest has not acknowledged the previous reply, so the queued step stays and is tried
    // again later.
    if (isInterruptPending()) {
        scheduleEvent(eventCdr, commandDelay);
        return;
    }
    cdr.control &= ~controlBusy;
    // The queue is emptied before the step runs, because the step may queue a follow-up; clearing
    // it afterwards would lose that.
    answer(std::exchange(cdr.queuedStep, stepNone));
    // A step that set no reply raises nothing, and a polling guest finds the reply without an
    // interrupt.
    if (isInterruptPending() && cdr.interruptEnable != repliesMasked)
        raiseInterrupt(Irq::cdrom);
}
