/*
 * Checks the emulated kernel from three sides: the words it places in RAM and ROM, how its records
 * survive a stored state, and how its calls bear hostile arguments. Ordinary tests go through
 * guest code with call(), while the random ones enter psxHLEt directly, since they overwrite low
 * RAM. There argument() draws values, callAtRandom() spends them and keeps what comes back in
 * results, and later draws may hand those out again. Storing puts the records into the ROM image,
 * so a restore needs that image in place first.
 */
#include "bios/bios.h"
#include "bios/kernel_calls.h"
#include "bus/exceptions.h"
#include "core/clocks.h"
#include "core/upcalls.h"
#include "machine/machine.h"
#include "pad/memory_card.h"
#include "support/disc.h"

#include <random>

namespace {

constexpr u32 recordOffset = 0x40000;

class Kernel : public KernelTest {
protected:
    // Straight to the trap's handler, so that it does not matter where the call goes on, nor
    // whether the guest's low RAM still holds the trap words.
    static void trap(u32 number, u32 call) {
        // The handlers take the call's number from t1, as after a guest's jump through a table
        // address.
        gpr(t1) = call;
        psxHLEt[number]();
    }

    // Fills argument registers only, so a fifth argument would not reach the stack. The result
    // stays in v0 for the caller to read. Tables 0xa0, 0xb0 and 0xc0 become traps 1, 2 and 3: for
    // 0xb0, 1 + 0x10 / 0x10 = 2.
    static void callDirectly(Call which, const std::vector<u32>& arguments) {
        for (u32 i = 0; i < arguments.size(); ++i)
            gpr(a0 + i) = arguments[i];
        trap(1 + (which.table - 0xa0) / 0x10, which.number);
    }

    void callAtRandom(u32 number, u32 call) {
        for (const u32 r : {a0, a1, a2, a3, s0, sp})
            gpr(r) = argument();
        trap(number, call);
        // A ring of the last 16 results: the 17th call overwrites the first.
        results[resultCount++ % results.size()] = gpr(v0);
    }

    // Every call of the three tables, and the other traps, in a new order. Now and then an
    // interrupt or an exception comes between, which runs what the calls have registered.
    void callEachAtRandom() {
        constexpr u32 tables[] = {1, 2, 3};
        std::vector<std::pair<u32, u32>> calls = {{0, 0}, {4, 0}, {5, 0}};
        for (const u32 trap : tables) {
            for (u32 number = 0; number < 256; ++number)
                calls.emplace_back(trap, number);
        }
        std::ranges::shuffle(calls, random);
        for (const auto& [trap, number] : calls) {
            callAtRandom(trap, number);
            if (random() % 32 == 0) {
                // The third choice puts a random exception code, 0 to 31, into Cause bits 2 to 6.
                const u32 causes[] = {causeHardwareLine, causeSyscall,
                                      static_cast<u32>(random() % 32 << 2)};
                // A system call takes its function from a0; 1 and 2 enter and leave a critical
                // section.
                gpr(a0) = random() % 4;
                psxException(causes[random() % 3], random() % 2);
            }
        }
    }

    // Leaves handlers that never return, and the keyboard, no way to hold the test up.
    void prepareRandomCalls() {
        ASSERT_TRUE(std::freopen("/dev/null", "rb", stdin));
        Config.hleBios = 1;
        setClockPercent(2);
        // A handler may let interrupts in again, and be interrupted before the frame's end.
        scripted.onFrame = [] {
            // Forces whatever handler is running to return at the frame's end. With both status
            // bits cleared, the frame's own interrupt cannot be taken before that return.
            psxRegs->pc = callbackReturn;
            psxRegs->cp0[cop0::status] &= ~(statusHardwareLine | statusInterruptEnable);
        };
    }

    // One value of a kind that some call gives meaning to. The kinds are not matched to the call,
    // so a name may arrive as a size or a handle. Repeated cases make names, open modes, events
    // and small numbers likelier.
    u32 argument() {
        const u32 edges[] = {0,          0x80200000, 0x80800000, 0x1f010000, 0x1f801100,
                             0x1f810000, 0xbfc00000, 0xbfc80000, 0x80000000, 0x40000000};
        const char* const names[] = {"bu00:A", "bu10:B", "bu00:*", "bu10", "cdrom:\\X;1"};
        const u32 events[] = {0xf0000011, 0xf4000001, 0xf2000000, 0xf2000001, 0xf2000002,
                              0xf2000003, 0x1000,     0x2000,     2,          4};
        switch (random() % 15) {
        case 0: return random();
        case 1: return random() % 0x20000;
        case 2: return 0x80000000 | random() % ramSize;
        case 3:
        case 8: return name(names[random() % std::size(names)]);
        case 4: return random() % 4;
        case 5:
        // An open mode that creates a file, with a block count of 0 to 3 in the upper half.
        case 9: return (random() % 4) << 16 | 0x200;
        // Handles, descriptors, blocks and addresses that earlier calls have given.
        case 6: return results[random() % results.size()];
        case 7: return random() % 2 ? handlerCode : random() % 0x200;
        case 10:
        case 11: return events[random() % std::size(events)];
        case 12: return random() % 4;
        case 13: return name(names[random() % 2]);
        // From 40 below an edge to 23 above it, so that blocks straddle it: 0x80200000 gives
        // 0x801fffd8 to 0x80200017. Around 0 the sum wraps to the top of the address space.
        default: return edges[random() % std::size(edges)] + random() % 64 - 40;
        }
    }

    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 random{1};
    std::array<u32, 16> results = {};
    u32 resultCount = 0;
};

} // namespace

RUN_ON_EACH_CORE(Kernel);

TEST_P(Kernel, SetUpPlacesItsWordsOnlyInPlaceOfABiosImage) {
    // The low digits of the words 0xec000001 to 0xec000003, at 0xa0, 0xb0 and 0xc0, are the trap
    // numbers of those tables.
    const std::pair<u32, u32> words[] = {
        {0xbfc00000, 0xec000004}, {0x0000, 0xec000000}, {0x00a0, 0xec000001}, {0x00b0, 0xec000002},
        {0x00c0, 0xec000003},     {0x8000, 0xec000005}, {0x07a0, 0xec000000}, {0x0884, 0xec000000},
        {0x0894, 0xec000000},     {0x0898, 0xec000000}, {0x4c54, 0xec000000}, {0x4c58, 0xec000000},
        {0x068c, 0x0c80},         {0x0874, 0x43d0},     {0x0150, 0x0160},     {0x0154, 0x0320},
        {0x0160, 0x0248},         {0x0248, 0x7562},
    };
    for (const auto& [address, value] : words)
        EXPECT_EQ(word(address), value) << std::hex << address;

    // With a BIOS image in use, neither setting up nor storing may write anything: RAM and ROM
    // stay zero.
    psxMemReset();
    Config.hleBios = 0;
    psxBiosInit();
    psxBiosStoreState();
    EXPECT_EQ(guestBytes(0, ramSize), Bytes(ramSize));
    EXPECT_EQ(guestBytes(resetVector, romSize), Bytes(romSize));
}

TEST_P(Kernel, DispatchesOnTheLowByteAndJustReturnsWhereItHasNothing) {
    EXPECT_EQ(call({0xb0, 0x156}), 0x674u);
    EXPECT_EQ(call({0xb0, 0x57}), 0x874u);
    EXPECT_EQ(call({0xb0, 0x16}), 0xffffffff);
    // This call swaps a word in an array at 0x8600: index 1 is 0x8604, the old 7 comes back and 5
    // takes its place.
    place(0x8604, 7);
    EXPECT_EQ(call({0xc0, 0x0a}, {1, 5}), 7u);
    EXPECT_EQ(word(0x8604), 5u);
    for (const Call nothing : {Call{0xa0, 0x05}, {0xb0, 0x00}, {0xc0, 0xff}, {0x884, 0}})
        EXPECT_EQ(call(nothing), untouched);
}

TEST_P(Kernel, FlushCacheLetsCopiedCodeRun) {
    const Code runIt = {jal(otherCode), nop};
    place(otherCode, {jr(ra), ori(s0, zero, 1)});
    // This first run matters: a core that keeps translated code now holds the old version, which
    // the flush must drop.
    ASSERT_TRUE(run(runIt));
    place(buffer, {jr(ra), ori(s0, zero, 2)});
    call({0xa0, 0x2a}, {otherCode, buffer, 8});
    call({0xa0, 0x44});
    ASSERT_TRUE(run(runIt));
    EXPECT_EQ(gpr(s0), 2u);
}

TEST_P(Kernel, ItsRecordsTravelInTheRomAndEndWithTheGame) {
    place(handlerCode, function(increment(buffer)));
    place(otherBuffer, {0u, handlerCode});
    call(sys::SysEnqIntRP, {1, otherBuffer});
    place(otherCode, {increment(buffer + 4), lui(t2, 0x1f80), sh(zero, 0x1070, t2),
                      callCode(sys::ReturnFromException)});
    place(otherBuffer + 0x100, otherCode);
    call(sys::HookEntryInt, {otherBuffer + 0x100});
    call(sys::InitPAD, {buffer + 8, 4, 0, 0});
    call(sys::OpenTh);
    call(sys::InitHeap, {0x80100000, 0x1000});
    call(sys::open, {name("bu00:B"), 0x200});
    call(sys::open, {name("bu00:A"), 0x200});
    // Descriptor 2 is bu00:B, the first file opened. Its position, 0x80, is looked for after the
    // restore.
    call(sys::lseek, {2, 0x80, 0});
    constexpr u32 entry = otherBuffer + 0x200;
    EXPECT_EQ(call(sys::firstfile, {name("bu00:*"), entry}), entry);
    EXPECT_EQ(guestText(entry), "B");
    // Must come before the copies below, as it writes the records into the ROM that is copied.
    psxBiosStoreState();
    const Bytes ram = guestBytes(0, ramSize), rom = guestBytes(resetVector, romSize);

    const auto expectRecords = [](bool there) {
        call(sys::StartPAD);
        // Two long countdowns give the vertical blank time to interrupt, so that registered
        // handlers run.
        ASSERT_TRUE(run({li(t4, 200000), bgtz(t4, -1), addiu(t4, t4, -1), li(t4, 200000),
                         bgtz(t4, -1), addiu(t4, t4, -1)}));
        EXPECT_EQ(word(buffer) > 0, there);
        EXPECT_EQ(word(buffer + 4) > 0, there);
        // The pad buffer's bytes 00 41 ff ff, read as a little-endian word: a pad with no button
        // held.
        EXPECT_EQ(word(buffer + 8), there ? 0xffff4100 : 0);
        EXPECT_EQ(call(sys::OpenTh), there ? 2u : 1u);
        EXPECT_EQ(call(sys::malloc, {4}), there ? 0x80100010 : 0);
    };
    // RAM alone is put back, which must not revive the records.
    psxReset();
    putBytes(0, ram);
    expectRecords(false);
    // Moves the position and the search away from their stored states, so that 0x80 and "A" below
    // can only come from the restore.
    call(sys::lseek, {2, 0, 0});
    // A search of its own, which has run out.
    EXPECT_EQ(call(sys::firstfile, {name("bu00:NONE"), entry}), 0u);

    // As in a process that was running a BIOS image.
    Config.hleBios = 0;
    psxBiosInit();
    std::ranges::copy(rom, psxR);
    psxBiosRestoreState();
    expectRecords(true);
    EXPECT_EQ(call(sys::lseek, {2, 0, 1}), 0x80u);
    EXPECT_EQ(call(sys::nextfile, {entry}), entry);
    EXPECT_EQ(guestText(entry), "A");

    // Changes the top byte of the ROM's first word from 0xec to 0x3c. Without the trap word there,
    // restoring takes the ROM for a BIOS image and turns hleBios off.
    psxR[3] = 0x3c;
    psxBiosRestoreState();
    EXPECT_FALSE(Config.hleBios);
}

TEST_P(Kernel, EveryCallTakesRandomArguments) {
    prepareRandomCalls();
    const InsertedDisc disc{folder / "disc.bin", makeDisc({{"X", makeExecutable({jr(ra), nop})}})};
    for (int round = 0; round < 24; ++round) {
        // Zeros, strings without end, and noise.
        Bytes ram(ramSize, round % 3 ? 'a' : 0);
        // Only the last 4 KiB are noise; the rest stays 'a', so a string from below runs on into
        // it.
        if (round % 3 == 2)
            std::ranges::generate(std::span(ram).last(0x1000), std::ref(random));
        putBytes(0, ram);
        // Handlers for what the calls and the interrupts deliver, until calls close them.
        place(handlerCode, {jr(ra), nop});
        for (const auto& [eventClass, spec] : {std::pair{0xf0000011u, 4u},
                                               {0xf4000001u, 4u},
                                               {0xf2000003u, 2u},
                                               {0xf2000001u, 2u}}) {
            // Called directly because the fill above has destroyed the tables and trap words in
            // low RAM.
            callDirectly(sys::OpenEvent, {eventClass, spec, modeHandler, handlerCode});
            callDirectly(sys::EnableEvent, {gpr(v0)});
        }
        for (int pass = 0; pass < 3; ++pass)
            callEachAtRandom();
        // Addresses at 0x40000000 have no memory behind them, and argument() hands them out: a
        // stray write would leave a mark in this page. Register zero is checked because a handler
        // writing the register array could change it.
        ASSERT_EQ(guestBytes(0x40000000, pageSize), Bytes(pageSize));
        ASSERT_EQ(gpr(zero), 0u);
    }
}

TEST_P(Kernel, RestoredRecordsAndCardsMayHoldAnything) {
    prepareRandomCalls();
    psxBiosStoreState();
    for (int round = 0; round < 40; ++round) {
        // Starts at 4 to keep the first word of the records as it was stored. In each fourth
        // round, ~0u / 255 = 0x01010101 sets the low bit of each byte, so no byte is zero and no
        // text in the records ends: 0x20004000 becomes 0x21014101.
        for (u32 offset = 4; offset < 0x1000; offset += 4)
            alignedAt<u32>(psxR + recordOffset + offset) =
                round % 4 ? argument() : random() | ~0u / 255;
        psxBiosRestoreState();
        // 2048 bytes are the card's first 16 frames of 128 bytes, its header and directory. Values
        // from 0x50 to 0x6f often hit the valid block states, 0x51 to 0x53.
        std::ranges::generate(std::span(Mcd1Data).first(2048),
                              [&] { return 0x50 + random() % 32; });

        for (const Call which :
             {sys::nextfile, sys::read, sys::write, sys::malloc, sys::ChangeTh,
              sys::ReturnFromException, Call{0xa0, 0x23}, sys::open, sys::firstfile}) {
            for (int i = 0; i < 8; ++i)
                callAtRandom(1 + (which.table - 0xa0) / 0x10, which.number);
        }
        // Cause 0 is the code for an interrupt, so the handler goes through the interrupt records
        // just filled with noise.
        psxRegs->cp0[cop0::cause] = 0;
        psxRegs->cp0[cop0::status] = 0;
        psxBiosException();
        ASSERT_EQ(guestBytes(0x40000000, pageSize), Bytes(pageSize));
        ASSERT_EQ(gpr(zero), 0u);
    }
}

// Both would take hours if each character of one string were tried against all of the other.
TEST_P(Kernel, SearchesInLongStringsEnd) {
    // The first string ends at 0x80150000 and the second by 0x801e0001, so they neither overlap
    // nor leave RAM. Trying the second at each of 0x70000 starts would take some 240 billion
    // comparisons.
    putText(0x80060000, std::string(0xf0000, 'a'));
    putText(0x80160000, std::string(0x80000, 'a') + "b");
    EXPECT_EQ(call({0xa0, 0x24}, {0x80060000, 0x80160000}), 0u);
    // Here the second string is a set of characters whose only 'a' comes last, after 0x80000
    // others. The whole first string matches, hence 0xf0000.
    putText(0x80160000, std::string(0x80000, 'b') + "a");
    EXPECT_EQ(call({0xa0, 0x21}, {0x80060000, 0x80160000}), 0xf0000u);
}
