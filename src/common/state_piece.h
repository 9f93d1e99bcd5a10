// Moves one piece of a state file in either direction, so that one routine both saves and loads it.
// Errors stay in the gzip stream, where whoever opened it looks for them once, at the end.
#pragma once

#include "common/types.h"

#include <span>
#include <type_traits>
#include <zlib.h>

// The modes of the components' freeze entries. Any other mode moves nothing.
constexpr int freezeLoad = 0;
constexpr int freezeSave = 1;

class StatePiece {
public:
    StatePiece(gzFile file, int mode) : file_(file), mode_(mode) {}

    bool loading() const { return mode_ == freezeLoad; }
    bool saving() const { return mode_ == freezeSave; }

    // What a stream that ends early does not hold is loaded as zeros.
    void bytes(std::span<u8> data) const;

    template <typename T>
    void value(T& stored) const {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes({reinterpret_cast<u8*>(&stored), sizeof stored});
    }

    // Saved as zeros, skipped when loading.
    void filler(std::size_t size) const;

private:
    gzFile file_;
    int mode_;
};
