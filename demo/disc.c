// Reads files through the CD-ROM controller's ports, by polling.
#include "console.h"

#define CD_INDEX PORT(u8, 0x1f801800)
#define CD_COMMAND PORT(u8, 0x1f801801) // Read: the reply.
#define CD_PARAMETER PORT(u8, 0x1f801802)
#define CD_INTERRUPT PORT(u8, 0x1f801803) // Written with index 0: the data request.

enum { setLocation = 2, readData = 6, pause = 9, setMode = 14 };
enum { doubleSpeed = 0x80, replyWaiting = 0x20 };

static void awaitReply(void) {
    // Index 1 turns CD_INTERRUPT into the interrupt flags. The reply is drained before writing 7
    // acknowledges the interrupt.
    CD_INDEX = 1;
    while (!(CD_INTERRUPT & 7)) {
    }
    while (CD_INDEX & replyWaiting)
        (void)CD_COMMAND;
    CD_INTERRUPT = 7;
}

static void command(u8 number, const u8* parameters, int count) {
    CD_INDEX = 0;
    for (int i = 0; i < count; ++i)
        CD_PARAMETER = parameters[i];
    CD_COMMAND = number;
    awaitReply();
}

static u8 bcd(u32 value) {
    return value / 10 * 16 + value % 10;
}

static void readSectors(u32 first, u32* buffer, int count) {
    // Disc time starts two seconds of 75 frames before sector 0. Sector 16 is frame 166, or
    // 0:02:16, sent as 0x00, 0x02, 0x16.
    const u32 frames = first + 150;
    const u8 mode = doubleSpeed;
    const u8 position[] = {bcd(frames / 4500), bcd(frames / 75 % 60), bcd(frames % 75)};
    command(setMode, &mode, 1);
    command(setLocation, position, 3);
    command(readData, 0, 0);
    for (; count > 0; --count, buffer += sectorSize / 4) {
        awaitReply();
        CD_INDEX = 0;
        CD_INTERRUPT = 0x80;
        runDma(dmaCdrom, buffer, 1 << 16 | sectorSize / 4, 0x11000000);
    }
    command(pause, 0, 0);
    // Pause answers twice: command took the first reply, and the second tells that reading has
    // stopped.
    awaitReply();
}

// Of an ISO 9660 directory record.
static u32 firstSector(const u8* record) {
    return record[2] | record[3] << 8 | record[4] << 16;
}

// Compares only as many characters as name has, so a version suffix such as ";1" in the record
// doesn't matter.
static int isNamed(const u8* record, const char* name) {
    for (const u8* c = record + 33; *name; ++c, ++name) {
        if (*c != *name)
            return 0;
    }
    return 1;
}

void readDiscFile(const char* name, u32* buffer, int sectors) {
    const u8* record = (const u8*)buffer;
    readSectors(16, buffer, 1);
    // The root directory's record lies at byte 156 of the volume descriptor. Its sector number is
    // taken before the read overwrites that descriptor in the same buffer.
    readSectors(firstSector(record + 156), buffer, 1);
    while (record[0] && !isNamed(record, name))
        record += record[0];
    readSectors(firstSector(record), buffer, sectors);
}
