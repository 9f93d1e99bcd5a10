// The CD-ROM controller's state, and what its ports, its commands and its sector loop share.
#pragma once

#include "cdrom/disc_position.h"
#include "common/xa_sector.h"

#include <initializer_list>

// The commands, and after them the later stages that a command queues for itself.
enum CdrStep : u8 {
    CdlSync = 0,
    CdlNop = 1,
    CdlSetloc = 2,
    CdlPlay = 3,
    CdlForward = 4,
    CdlBackward = 5,
    CdlReadN = 6,
    CdlStandby = 7,
    CdlStop = 8,
    CdlPause = 9,
    CdlInit = 10,
    CdlMute = 11,
    CdlDemute = 12,
    CdlSetfilter = 13,
    CdlSetmode = 14,
    CdlGetmode = 15,
    CdlGetlocL = 16,
    CdlGetlocP = 17,
    CdlGetTN = 19,
    CdlGetTD = 20,
    CdlSeekL = 21,
    CdlSeekP = 22,
    CdlReadS = 27,
    CdlReset = 28,
    CDlReadToc = 30,

    stepPauseDone = 41,
    stepInitDone = 42,
    stepSeekLDone = 53,
    stepSeekPDone = 54,
    stepReadTocDone = 62,
    stepReadStart = 250,
    stepNone = 0xff,
};

enum class CdrInterrupt : u8 { none, data, complete, acknowledge };
enum class DataRequest : u8 { none, made, awaitingSector = 0xff };
enum class ReadKind : u32 { none, normal, stream };
enum class XaState : s32 { refused = -1, running, starting };

// Port 0.
constexpr u8 controlIndex = 0x03;
constexpr u8 controlParamsReady = 0x18; // The parameter FIFO is empty, and has room.
constexpr u8 controlResults = 0x20;
constexpr u8 controlSector = 0x40;
constexpr u8 controlBusy = 0x80;

// The drive's status.
constexpr u8 driveSpinning = 0x02;
constexpr u8 driveReading = 0x20;
constexpr u8 driveSeeking = 0x40;
constexpr u8 drivePlaying = 0x80;

// The drive's mode.
constexpr u32 modeAutoPause = 0x02;
constexpr u32 modeFilterChannel = 0x08;
constexpr u32 modeWholeSector = 0x20;
constexpr u32 modeXaAudio = 0x40;
constexpr u32 modeDoubleSpeed = 0x80;

// State files hold this record byte for byte.
struct CdromControllerState {
    u8 sectorArrived;
    u8 reserved0;
    u8 interruptEnable;
    u8 reserved1;
    u8 control;
    CdrInterrupt pendingInterrupt;
    u8 driveStatus;
    u8 transfer[rawSectorSize]; // The sector delivered last, from its header on.
    u8 reserved2;
    u32 transferPos;          // An offset into `transfer`, at most its size.
    DiscPosition lastReadPos; // BCD.
    u8 reserved3;
    u8 params[8];
    u8 results[8];
    u8 paramCount;
    u8 paramWritePos;
    u8 resultCount;
    u8 resultReadPos;
    u8 resultsPending;
    u8 lastCommand;
    DataRequest dataRequest;
    u8 reserved4;
    ReadKind readKind;
    u8 tocTracks[2];
    u8 reserved5[6];
    u8 trackStart[3];
    u8 reserved6;
    DiscPosition seekTarget; // While reading: the sector that is fetched but not yet delivered.
    u8 reserved7[5];
    u8 tdTrack;
    u8 reserved8[3];
    u32 audioPlaying;
    s32 currentTrack;
    u32 driveMode;
    u32 filterFile;
    u32 filterChannel;
    u32 xaAudioOn;
    u32 reserved9[2];
    XaState xaState;
    xa_decode_t xa;
    u32 reserved10;
    CdrStep queuedStep; // What the next command event does.
    u8 reserved11[3];
    u32 queuedDelay; // From the acknowledge to that event.
    u32 seekDone;
    u8 reserved12[4084];
};

// Every field where state files have it, on 32-bit and 64-bit hosts alike.
static_assert(offsetof(CdromControllerState, sectorArrived) == 0);
static_assert(offsetof(CdromControllerState, interruptEnable) == 2);
static_assert(offsetof(CdromControllerState, control) == 4);
static_assert(offsetof(CdromControllerState, pendingInterrupt) == 5);
static_assert(offsetof(CdromControllerState, driveStatus) == 6);
static_assert(offsetof(CdromControllerState, transfer) == 7);
static_assert(offsetof(CdromControllerState, transferPos) == 2360);
static_assert(offsetof(CdromControllerState, lastReadPos) == 2364);
static_assert(offsetof(CdromControllerState, params) == 2368);
static_assert(offsetof(CdromControllerState, results) == 2376);
static_assert(offsetof(CdromControllerState, paramCount) == 2384);
static_assert(offsetof(CdromControllerState, paramWritePos) == 2385);
static_assert(offsetof(CdromControllerState, resultCount) == 2386);
static_assert(offsetof(CdromControllerState, resultReadPos) == 2387);
static_assert(offsetof(CdromControllerState, resultsPending) == 2388);
static_assert(offsetof(CdromControllerState, lastCommand) == 2389);
static_assert(offsetof(CdromControllerState, dataRequest) == 2390);
static_assert(offsetof(CdromControllerState, readKind) == 2392);
static_assert(offsetof(CdromControllerState, tocTracks) == 2396);
static_assert(offsetof(CdromControllerState, trackStart) == 2404);
static_assert(offsetof(CdromControllerState, seekTarget) == 2408);
static_assert(offsetof(CdromControllerState, tdTrack) == 2416);
static_assert(offsetof(CdromControllerState, audioPlaying) == 2420);
static_assert(offsetof(CdromControllerState, currentTrack) == 2424);
static_assert(offsetof(CdromControllerState, driveMode) == 2428);
static_assert(offsetof(CdromControllerState, filterFile) == 2432);
static_assert(offsetof(CdromControllerState, filterChannel) == 2436);
static_assert(offsetof(CdromControllerState, xaAudioOn) == 2440);
static_assert(offsetof(CdromControllerState, xaState) == 2452);
static_assert(offsetof(CdromControllerState, xa) == 2456);
static_assert(offsetof(CdromControllerState, queuedStep) == 35260);
static_assert(offsetof(CdromControllerState, queuedDelay) == 35264);
static_assert(offsetof(CdromControllerState, seekDone) == 35268);
static_assert(sizeof(CdromControllerState) == 39356 && alignof(CdromControllerState) == 4);

inline CdromControllerState cdr;

// Cycles that the controller takes to answer.
constexpr u32 commandDelay = 0x800;

inline bool isInterruptPending() {
    return cdr.pendingInterrupt != CdrInterrupt::none;
}

inline bool isReading() {
    return cdr.readKind != ReadKind::none;
}

// Takes a command that was written to port 1.
void startCommand(u8 command);
// Fills the result FIFO with at most eight bytes. The caller raises the interrupt.
void setReply(CdrInterrupt type, std::initializer_list<u8> bytes);
// The delay runs from the acknowledge of the pending interrupt, or from now without one.
void AddIrqQueue(CdrStep step, u32 delay);

// Fetches the sector at seekTarget.
void ReadTrack();
void scheduleSector();
void stopReading();
// Opens the delivered sector to the data port and to DMA.
void requestData();
