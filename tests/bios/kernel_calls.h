// Calling the kernel as a guest does.
#pragma once

#include "common/config.h"
#include "core/memory.h"
#include "support/cards.h"
#include "support/machine_test.h"

using namespace mips;

struct Call {
    u32 table;
    u32 number;
};

// The calls that several tests make.
namespace sys {
// clang-format off
constexpr Call open{0xb0, 0x32}, lseek{0xb0, 0x33}, read{0xb0, 0x34}, write{0xb0, 0x35};
constexpr Call firstfile{0xb0, 0x42}, nextfile{0xb0, 0x43};
constexpr Call setjmp{0xa0, 0x13}, malloc{0xa0, 0x33}, InitHeap{0xa0, 0x39};
constexpr Call DeliverEvent{0xb0, 0x07}, OpenEvent{0xb0, 0x08}, TestEvent{0xb0, 0x0b};
constexpr Call EnableEvent{0xb0, 0x0c}, OpenTh{0xb0, 0x0e}, ChangeTh{0xb0, 0x10};
constexpr Call InitPAD{0xb0, 0x12}, StartPAD{0xb0, 0x13}, PAD_init{0xb0, 0x15};
constexpr Call ReturnFromException{0xb0, 0x17}, HookEntryInt{0xb0, 0x19}, SysEnqIntRP{0xc0, 0x02};
// clang-format on
} // namespace sys

constexpr u32 failed = 0xffffffff;
constexpr u32 untouched = 0x5eed5eed; // In v0 before a call.

constexpr u32 modeHandler = 0x1000;
constexpr u32 modePolled = 0x2000;

// Places in RAM for the tests' own use.
constexpr u32 handlerCode = 0x80020000;
constexpr u32 otherCode = 0x80021000;
constexpr u32 buffer = 0x80030000;
constexpr u32 otherBuffer = 0x80040000;

// Overwrites t0, t1 and ra, and the argument registers that it is given values for.
inline Code callCode(Call call, const std::vector<u32>& arguments = {}) {
    Code code;
    for (u32 i = 0; i < arguments.size(); ++i)
        code += li(a0 + i, arguments[i]);
    return {code, ori(t0, zero, call.table), jalr(ra, t0), ori(t1, zero, call.number)};
}

// Keeps its return address in s7.
inline Code function(const Code& body) {
    return {addu(s7, ra, zero), body, jr(s7), nop};
}

// Overwrites t2 and t3.
inline Code increment(u32 address) {
    return {li(t2, address), lw(t3, 0, t2), nop, addiu(t3, t3, 1), sw(t3, 0, t2)};
}

inline u32 word(u32 address) {
    return peekGuest<u32>(address);
}

inline Bytes guestBytes(u32 address, u32 size) {
    return slice(guestReadable(address), 0, size);
}

inline std::string guestText(u32 address) {
    return reinterpret_cast<const char*>(guestReadable(address).data());
}

inline u32 putBytes(u32 address, const Bytes& bytes) {
    std::ranges::copy(bytes, guestWritable(address).begin());
    return address;
}

inline u32 putText(u32 address, const std::string& text) {
    return putBytes(address, Bytes(text.c_str(), text.c_str() + text.size() + 1));
}

class KernelTest : public EachCoreTest {
protected:
    static u32 call(Call which, const std::vector<u32>& arguments = {}) {
        gpr(v0) = untouched;
        EXPECT_TRUE(run(callCode(which, arguments)));
        return gpr(v0);
    }

    // A string for one call.
    static u32 name(const std::string& text) { return putText(0x80050000, text); }

    static u32 enableEvent(u32 eventClass, u32 spec, u32 mode, u32 handler = 0) {
        const u32 handle = call(sys::OpenEvent, {eventClass, spec, mode, handler});
        call(sys::EnableEvent, {handle});
        return handle;
    }
};
