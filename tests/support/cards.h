// Memory-card contents, and storage that fails.
#pragma once

#include "support/files.h"

#include <csignal>
#include <sys/resource.h>

// No two sectors of a card are alike, and no byte is 0.
inline Bytes patternBytes(std::size_t size, u32 seed = 0) {
    Bytes bytes(size);
    for (u32 i = 0; i < size; ++i)
        bytes[i] = static_cast<u8>(1 + (seed + 7 * i + i / 128 * (i / 4096 + 1)) % 255);
    return bytes;
}

inline Bytes slice(std::span<const u8> bytes, std::size_t offset, std::size_t size) {
    const auto part = bytes.subspan(offset, size);
    return {part.begin(), part.end()};
}

// While it lives, no file takes a byte at or past this position.
class FullDisk {
public:
    explicit FullDisk(rlim_t room) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit limit = {room, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_;
};
