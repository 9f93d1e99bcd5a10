/*
 * Passes each piece to gzwrite or gzread as the mode asks. When checking, bytes() reads into the
 * chunk in filler() instead, so its argument stays untouched.
 */
#include "common/state_piece.h"

#include <algorithm>
#include <array>

void StatePiece::bytes(std::span<u8> data) const {
    if (checking())
        filler(data.size());
    else
        checkedBytes(data);
}

void StatePiece::checkedBytes(std::span<u8> data) const {
    const auto size = static_cast<unsigned>(data.size());
    if (saving()) {
        gzwrite(file_, data.data(), size);
    } else if (loading() || checking()) {
        // gzread returns -1 on an error, which becomes 0 here, so the whole piece is zeroed.
        const int got = std::max(gzread(file_, data.data(), size), 0);
        std::fill(data.begin() + got, data.end(), u8{0});
    }
}

void StatePiece::filler(std::size_t size) const {
    std::array<u8, 4096> chunk{};
    while (size > 0) {
        const std::size_t length = std::min(size, chunk.size());
        checkedBytes({chunk.data(), length});
        size -= length;
    }
}
