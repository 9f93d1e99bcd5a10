// Finds executables in the disc's file system and loads them, without the emulated controller.
#pragma once

#include "cdrom/disc_position.h"

// The part of an executable's header that the kernel's Exec call works on.
struct ExecRecord {
    u32 pc0;
    u32 gp0;
    u32 t_addr;
    u32 t_size;
    u32 d_addr;
    u32 d_size;
    u32 b_addr;
    u32 b_size;
    u32 s_addr;
    u32 s_size;
    u32 savedSp;
    u32 savedFp;
    u32 savedGp;
    u32 savedRa;
    u32 savedS0;
};

// The start of a PS-X EXE file. Its text follows from the second sector on.
struct EXE_HEADER {
    char id[8];
    u32 unused[2];
    ExecRecord exec;
};

static_assert(offsetof(EXE_HEADER, exec) == 16 && sizeof(EXE_HEADER) == 76);

// Neither has room for a terminator.
inline char CdromLabel[11];
inline char CdromId[9];

// Each returns 0, or -1 on failure.

// Takes the volume label, and the region from the boot file's name.
int CheckCdrom();
// Loads the boot executable and points the CPU at it.
int LoadCdrom();
// Loads the text of the executable with a guest's "cdrom:\" name, and changes no register.
int LoadCdromFile(const char* name, EXE_HEADER* header);

// Loads an executable from the host's file system and points the CPU at it. 1, or 0 on failure.
int Load(const char* path);

// The position of the little-endian sector number at `sector`.
void mmssdd(const u8* sector, DiscPosition* position);
