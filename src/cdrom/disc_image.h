// Reads the sectors of the disc image that `packfile` names: raw, or compressed sector by sector
// (".z" and ".qvk", with an index beside them). Every disc has one data track and a closed lid.
#pragma once

#include "cdrom/disc_position.h"

struct CdrStat {
    s32 kind;
    s32 status;
    s32 unused;
};

// Every int result is 0, or -1 on failure.

int CDR_init();
int CDR_open();
int CDR_close();
int CDR_shutdown();

// Makes a sector current. One that the image does not hold in full fails, and reads as zeros.
// One that does not inflate ends the program.
int CDR_readTrack(DiscPosition position);
// The current sector from its header on.
const u8* CDR_getBuffer();

// The first and the last track.
int CDR_getTN(u8 (&tracks)[2]);
// A track's start as frame, second, minute.
int CDR_getTD(u8 track, u8 (&start)[3]);
int CDR_getStatus(CdrStat* status);

// There is no CD audio: these do nothing.
int CDR_play(DiscPosition position);
int CDR_stop();
