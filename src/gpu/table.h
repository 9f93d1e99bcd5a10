// Builds a table of specialised functions at compile time.
#pragma once

#include "common/types.h"

#include <array>
#include <utility>

namespace gpu {

// Slot i holds entry<i>().
template <u32 size>
constexpr auto makeTable(auto entry) {
    return [entry]<u32... slot>(std::integer_sequence<u32, slot...>) {
        return std::array{entry.template operator()<slot>()...};
    }
    (std::make_integer_sequence<u32, size>{});
}

} // namespace gpu
