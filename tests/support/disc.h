// Discs and executables for tests.
#pragma once

#include "cdrom/disc_boot.h"
#include "support/files.h"

#include <string_view>

struct DiscFile {
    std::string path; // Such as DATA\MAIN.EXE; the version ";1" is added.
    Bytes contents;
};

Bytes bytesOf(std::string_view text);

// A PS-X EXE file that is loaded at `address` and starts there.
Bytes makeExecutable(const std::vector<u32>& words, u32 address = 0x80010000);
// The same with any header. A t_size of 0 becomes the size of the words, in whole sectors.
Bytes makeExecutable(const std::vector<u32>& words, ExecRecord exec);

// Wraps each 2048 bytes in the sync field, header and subheader of a Mode 2 data sector.
Bytes makeRawImage(std::span<const u8> data);

// A raw image of an ISO 9660 volume. The files' contents follow each other from firstFileSector
// on, each in whole sectors; the directories come after them, the root last.
constexpr u32 firstFileSector = 18;
Bytes makeDisc(const std::vector<DiscFile>& files, std::string_view label = "TEST");

// A disc whose SYSTEM.CNF boots `executable`, as MAIN.EXE. The other files come first.
Bytes makeBootDisc(const Bytes& executable, std::vector<DiscFile> files = {});

// Writes an image and has the reader open it, for as long as this lives.
class InsertedDisc {
public:
    InsertedDisc(std::string path, std::span<const u8> image);
    ~InsertedDisc();
    InsertedDisc(const InsertedDisc&) = delete;
    InsertedDisc& operator=(const InsertedDisc&) = delete;

private:
    std::string path_;
};
