// Keeps the score in the first word of a file on memory card 1.
#include "console.h"

enum { forReading = 1, forWriting = 2, create = 0x200, oneBlock = 1 << 16 };

static const char name[] = "bu00:MOLVANE-DEMO";
static u32 sector[32];

u32 loadScore(void) {
    InitCARD(1);
    StartCARD();
    _bu_init();
    const int file = open(name, forReading);
    if (file >= 0) {
        read(file, sector, sizeof sector);
        close(file);
    }
    return sector[0];
}

void saveScore(u32 score) {
    int file = open(name, forWriting);
    if (file < 0)
        file = open(name, forWriting | create | oneBlock);
    if (file >= 0) {
        sector[0] = score;
        write(file, sector, sizeof sector);
        close(file);
    }
}
