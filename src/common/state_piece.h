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
// Reads a piece as loading does, and puts none of it in place: a file is read through once like
// this before a load begins, so that a file that would fail half-way is refused whole. Not 2, which
// is the SPU's question of its record's size.
constexpr int freezeCheck = 3;

class StatePiece {
public:
    StatePiece(gzFile file, int mode) : file_(file), mode_(mode) {}

    bool loading() const { return mode_ == freezeLoad; }
    bool saving() const { return mode_ == freezeSave; }
    bool checking() const { return mode_ == freezeCheck; }

    // What a stream that ends early does not hold is loaded as zeros. A check leaves it as it is.
    void bytes(std::span<u8> data) const;

    template <typename T>
    void value(T& stored) const {
        bytes(asBytes(stored));
    }

    // For what a check must see, such as a length that places the pieces after it: read when
    // checking too, so it must be a copy and not the machine's own.
    void checkedBytes(std::span<u8> data) const;

    template <typename T>
    void checkedValue(T& stored) const {
        checkedBytes(asBytes(stored));
    }

    // Saved as zeros, skipped when loading or checking.
    void filler(std::size_t size) const;

private:
    template <typename T>
    static std::span<u8> asBytes(T& stored) {
        static_assert(std::is_trivially_copyable_v<T>);
        return {reinterpret_cast<u8*>(&stored), sizeof stored};
    }

    gzFile file_;
    int mode_;
};
