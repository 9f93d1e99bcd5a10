// Long runs of the random guests; see scripts/soak.
#include "random_guests.h"
#include "support/test_machine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

int runDifferential(u32 first, u32 count) {
    const TestMachine machine(Core::recompiler);
    // The unsigned difference counts correctly even when the seed wraps: from 0xfffffffe, a count
    // of 4 runs 0xfffffffe, 0xffffffff, 0 and 1.
    for (u32 seed = first; seed - first < count; ++seed) {
        if (const std::string report = compareCores(seed); !report.empty()) {
            std::fputs(report.c_str(), stderr);
            return EXIT_FAILURE;
        }
    }
    std::fprintf(stderr, "%u programs ended alike on both cores\n", count);
    return EXIT_SUCCESS;
}

// A crash reports nothing, so each seed is shown before it runs.
int runHostile(u32 first, u32 seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    u32 seed = first;
    // The clock is read only between guests, so one runs even for 0 seconds, and the last may
    // overrun the end.
    do {
        std::fprintf(stderr, "Seed %u\r", seed);
        // A new machine for each seed, so that a crash depends less on the guests before it.
        const TestMachine machine(Core::recompiler);
        runHostileGuest(seed++);
    } while (Clock::now() < end);
    std::fprintf(stderr, "%u hostile guests did no harm\n", seed - first);
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    // Base 0 takes hexadecimal seeds such as 0x10 too; text that is no number gives 0.
    const auto number = [&](int i) { return static_cast<u32>(std::strtoul(argv[i], nullptr, 0)); };
    const std::string_view mode = argc == 3 || argc == 4 ? argv[1] : "";
    const u32 first = argc == 4 ? number(3) : 0;
    if (mode == "differential")
        return runDifferential(first, number(2));
    if (mode == "hostile")
        return runHostile(first, number(2));
    std::fputs("Arguments: differential PROGRAMS [FIRST_SEED], or hostile SECONDS [FIRST_SEED]\n",
               stderr);
    return EXIT_FAILURE;
}
