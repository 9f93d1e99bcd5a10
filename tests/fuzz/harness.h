// What the fuzz targets share: their input, a machine for each run, and guest programs.
#pragma once

#include "support/files.h"
#include "support/mips.h"

#include <algorithm>
#include <cstring>

// Gives zeros once it is used up. Whoever takes twice in one expression sequences the takes, so
// that an input means the same to every compiler.
class Input {
public:
    explicit Input(std::span<const u8> bytes) : rest_(bytes) {}

    bool empty() const { return rest_.empty(); }

    std::span<const u8> bytes(std::size_t count) {
        const auto taken = rest_.first(std::min(count, rest_.size()));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }

    template <typename T = u8>
    T take() {
        T value = 0;
        std::ranges::copy(bytes(sizeof value), reinterpret_cast<u8*>(&value));
        return value;
    }

    template <typename T, std::size_t count>
    const T& oneOf(const T (&choices)[count]) {
        return choices[take() % count];
    }

    // Overwrites a few bytes of `target`.
    void patch(std::span<u8> target);

private:
    std::span<const u8> rest_;
};

// Each target defines this.
void fuzz(Input input);

// Lasts as long as the process, and is the program's folder.
const TemporaryFolder& fuzzFolder();

// A whole machine, just reset, under the high-level BIOS. Its clock is slowed to make frames short.
class FuzzedMachine {
public:
    explicit FuzzedMachine(const std::string& discImage = DEMO_DISC);
    ~FuzzedMachine();

    bool started = false;
};

// Runs so many frames from pc. A guest that is stuck in callbacks by then is forced out.
void runGuest(u32 frames);

// Places a program after the input's first bytes, which are its data, and runs it.
constexpr u32 guestData = 0x80020000;
void runGuestProgram(const mips::Code& program, std::span<const u8> data, u32 frames);

// A register value that is likely to mean something: a pointer, a count, a flag, an edge.
u32 takeArgument(Input& input);

// A kernel call, with arguments from the input. `call` is the table's address and then the number.
mips::Code takeKernelCall(Input& input, u16 call);

// One step of a guest that may do anything.
mips::Code takeGuestStep(Input& input);
