// What the demo uses of the console, its kernel, and its own small drivers.
#pragma once

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

#define PORT(type, address) (*(volatile type*)(address))

enum { dmaGpu = 2, dmaCdrom = 3, dmaSpu = 4, dmaOrderingTable = 6 };

static inline void runDma(int channel, const void* memory, u32 blocks, u32 control) {
    volatile u32* registers = &PORT(u32, 0x1f801080 + 16 * channel);
    PORT(u32, 0x1f8010f0) |= 8u << 4 * channel;
    __asm__ volatile("" ::: "memory");
    registers[0] = (u32)memory;
    registers[1] = blocks;
    registers[2] = control;
    while (registers[2] & 1u << 24) {
    }
    __asm__ volatile("" ::: "memory");
}

// kernel.S
u32 OpenEvent(u32 source, u32 kind, u32 mode, void (*handler)(void));
void EnableEvent(u32 event);
void InitPAD(volatile u8* first, int firstSize, volatile u8* second, int secondSize);
void StartPAD(void);
void InitCARD(int shared);
void StartCARD(void);
void _bu_init(void);
int open(const char* name, u32 flags);
int read(int file, void* buffer, int size);
int write(int file, const void* buffer, int size);
void close(int file);

// disc.c: reads the first sectors of a file of the root directory.
enum { sectorSize = 2048 };
void readDiscFile(const char* name, u32* buffer, int sectors);

// score.c
u32 loadScore(void);
void saveScore(u32 score);

// sound.c
void chime(u32 note);
