// The discrete cosine transform of the movie decoder's blocks, from its definition.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

// How much of coefficient k, in zig-zag order, each pixel of a block gets, and the other way round.
inline double dctBasis(int k, int pixel) {
    static const auto table = [] {
        // Diagonal by diagonal, in alternating directions.
        std::array<int, 64> order;
        std::iota(order.begin(), order.end(), 0);
        std::ranges::sort(order, {}, [](int place) {
            const int diagonal = place / 8 + place % 8;
            return 8 * diagonal + (diagonal % 2 ? place / 8 : place % 8);
        });

        double waves[8][8];
        for (int f = 0; f < 8; ++f) {
            for (int x = 0; x < 8; ++x)
                waves[f][x] =
                    f ? std::cos((2 * x + 1) * f * std::numbers::pi / 16) / 2 : std::sqrt(0.125);
        }
        std::array<std::array<double, 64>, 64> basis;
        for (int i = 0; i < 64; ++i) {
            for (int p = 0; p < 64; ++p)
                basis[i][p] = waves[order[i] / 8][p / 8] * waves[order[i] % 8][p % 8];
        }
        return basis;
    }();
    return table[k][pixel];
}
