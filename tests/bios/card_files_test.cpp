/*
 * Drives the kernel's memory card calls from the guest's side and checks them against the card
 * images in memory and the files behind them. A card is 128 KiB: block 0 holds the directory in
 * frames of 128 bytes, and frame n describes the 8 KiB block n. "bu00:" names the first card and
 * "bu10:" the second, whose open files get descriptors 2 and 3. Tests that call `restart` see only
 * what was really saved.
 */
#include "bios/kernel_calls.h"
#include "machine/machine.h"
#include "pad/memory_card.h"

#include <tuple>

namespace {

constexpr Call erase{0xb0, 0x45}, cardWrite{0xb0, 0x4e}, cardRead{0xb0, 0x4f};
constexpr u32 hardware = 0xf0000011, software = 0xf4000001;
constexpr u32 done = 0x0004, error = 0x8000;

class CardFiles : public KernelTest {
protected:
    static u32 open(const std::string& path, u32 flags = 0) {
        return call(sys::open, {name(path), flags});
    }

    // The upper half of the flags carries the size in blocks, and 0x200 asks for the file to be
    // created.
    static u32 create(const std::string& path, u32 blocks = 1) {
        return open(path, blocks << 16 | 0x200);
    }

    // The frame that names the file, or 0.
    static u32 blockOf(const char* file) {
        for (u32 block = 1; block < 16; ++block) {
            const u8* const frame = &Mcd1Data[block * 128];
            // A high nibble of 5 marks a frame in use. The comparison includes the terminator, so
            // "SAVE1" does not match "SAVE10".
            if (frame[0] >> 4 == 5 && std::memcmp(frame + 10, file, std::strlen(file) + 1) == 0)
                return block;
        }
        return 0;
    }

    // The images are cleared before loading, so nothing that was only in memory can pass for
    // saved.
    static void restart() {
        Mcd1Data = Mcd2Data = {};
        LoadMcds(Config.mcd1Path, Config.mcd2Path);
        psxReset();
    }
};

// A directory frame's last byte makes the XOR of all 128 bytes 0.
u8 xorOf(const Bytes& bytes) {
    u8 sum = 0;
    for (const u8 byte : bytes)
        sum ^= byte;
    return sum;
}

} // namespace

RUN_ON_EACH_CORE(CardFiles);

TEST_P(CardFiles, AreThereAfterARestartUntilTheyAreDeleted) {
    const Bytes data = patternBytes(0x180);
    putBytes(buffer, data);
    EXPECT_EQ(open("bu10:SAVE1"), failed);
    EXPECT_EQ(create("bu10:SAVE1"), 3u);
    EXPECT_EQ(call(sys::write, {3, buffer, 0x100}), 0x100u);
    EXPECT_EQ(call({0xa0, 0x03}, {3, buffer + 0x100, 0x80}), 0x80u);
    EXPECT_EQ(call({0xb0, 0x36}, {3}), 3u);

    const Bytes file = readFile(Config.mcd2Path);
    ASSERT_EQ(file.size(), cardSize);
    // State 0x51, the size 0x2000 with its low byte first, two bytes not set by the name, then the
    // name from byte 10 on.
    EXPECT_EQ(slice(file, 128, 16),
              (Bytes{0x51, 0, 0, 0, 0, 0x20, 0, 0, 'B', 'I', 'S', 'A', 'V', 'E', '1', 0}));
    EXPECT_EQ(xorOf(slice(file, 128, 128)), 0);
    EXPECT_EQ(slice(file, 8192, 0x180), data);

    restart();
    EXPECT_EQ(open("bu00:SAVE1"), failed);
    // The name exists, so this opens the file as it is: the three blocks asked for are ignored and
    // the card's file stays the same.
    EXPECT_EQ(create("bu10:SAVE1", 3), 3u);
    EXPECT_EQ(readFile(Config.mcd2Path), file);
    EXPECT_EQ(call(sys::lseek, {3, 0x90, 0}), 0x90u);
    EXPECT_EQ(call(sys::lseek, {3, 0u - 0x10, 1}), 0x80u);
    EXPECT_EQ(call(sys::lseek, {3, 0, 2}), untouched);
    EXPECT_EQ(call(sys::read, {3, buffer, 0x80}), 0x80u);
    EXPECT_EQ(call(sys::read, {3, buffer + 0x80, 0x80}), 0x80u);
    // The reads start at 0x80, so the seek with the unknown origin 2 did not move the position.
    EXPECT_EQ(guestBytes(buffer, 0x101), slice(file, 8192 + 0x80, 0x101));

    EXPECT_EQ(call(erase, {name("bu10:SAVE")}), 0u);
    EXPECT_EQ(call(erase, {name("bu10:SAVE1")}), 1u);
    restart();
    EXPECT_EQ(open("bu10:SAVE1"), failed);
    // Deleting turns the state's high nibble from 5 to 0xa, and the checksum has to follow.
    EXPECT_EQ(Mcd2Data[128], 0xa1);
    EXPECT_EQ(xorOf(slice(Mcd2Data, 128, 128)), 0);
}

// A0:00-04 are the same five calls as B0:32-36.
TEST_P(CardFiles, EitherTableOpensWritesSeeksReadsAndCloses) {
    for (const auto& [table, first, path] :
         {std::tuple{0xa0u, 0x00u, "bu10:A"}, {0xb0, 0x32, "bu10:B"}}) {
        SCOPED_TRACE(testing::Message() << std::hex << table);
        const auto fileCall = [&, table = table, first = first](u32 which,
                                                                const std::vector<u32>& arguments) {
            return call({table, first + which}, arguments);
        };
        const Bytes data = patternBytes(0x40, table);
        putBytes(buffer, data);
        EXPECT_EQ(fileCall(0, {name(path), 0x200}), 3u);
        EXPECT_EQ(fileCall(3, {3, buffer, 0x40}), 0x40u);
        // Neither the offset nor the length is a multiple of the 128-byte frame, so the read
        // begins and ends inside one.
        EXPECT_EQ(fileCall(1, {3, 0x18, 0}), 0x18u);
        EXPECT_EQ(fileCall(2, {3, otherBuffer, 0x20}), 0x20u);
        EXPECT_EQ(guestBytes(otherBuffer, 0x20), slice(data, 0x18, 0x20));
        EXPECT_EQ(fileCall(4, {3}), 3u);
    }
}

TEST_P(CardFiles, KeepAllTheirBlocksToThemselves) {
    create("bu00:THREE", 3);
    create("bu00:NONE", 0);
    restart();
    create("bu00:NINE", 9);
    // THREE holds blocks 1 to 3, and NONE gets one block although it asked for 0. NINE then takes
    // 5 to 13, which leaves only 14 and 15, too few for BIG.
    EXPECT_EQ(blockOf("NONE"), 4u);
    EXPECT_EQ(blockOf("NINE"), 5u);
    EXPECT_EQ(create("bu00:BIG", 3), failed);

    // Five blocks are free now, but not in a row.
    call(erase, {name("bu00:THREE")});
    // 0x101 would pass as 1 if only its low byte counted.
    for (const u32 blocks : {4, 16, 0x101})
        EXPECT_EQ(create("bu00:BIG", blocks), failed);
    create("bu00:A", 2);
    create("bu00:B", 2);
    create("bu00:C", 1);
    EXPECT_EQ(blockOf("A"), 1u);
    // A took blocks 1 and 2, and block 3 alone is too small, so B goes to 14 and 15. C then fills
    // the gap.
    EXPECT_EQ(blockOf("B"), 14u);
    EXPECT_EQ(blockOf("C"), 3u);
    EXPECT_EQ(create("bu00:FULL"), failed);
}

// There the state's low nibble says first, middle or last block, and each block has a frame.
TEST_P(CardFiles, OfTheConsolesOwnKernelAreReadAcrossTheirBlocks) {
    Mcd1Data[128] = 0x51;
    Mcd1Data[128 + 10] = 'X';
    Mcd1Data[256] = 0x53;
    Mcd1Data[2 * 8192] = 77;
    create("bu00:NEW");
    // Block 2 belongs to X although its frame holds no name, so the new file must pass it by.
    EXPECT_EQ(blockOf("NEW"), 3u);

    // The descriptor belongs to the card, so opening X replaces NEW behind descriptor 2.
    open("bu00:X");
    EXPECT_EQ(call(sys::read, {2, buffer, 2 * 8192}), 2 * 8192u);
    EXPECT_EQ(word(buffer + 8192), 77u);
}

TEST_P(CardFiles, AreFoundByPattern) {
    for (const char* file : {"SAVE1", "OTHER", "SAVE10", "SAVE2", "SAVE3", "A_NAME_OF_20_LETTERS"})
        create(std::string("bu00:") + file);
    call(erase, {name("bu00:SAVE3")});
    // Past the fifteenth frame lies no file, whatever the bytes there look like.
    std::ranges::copy(slice(Mcd1Data, 128, 128), &Mcd1Data[16 * 128]);
    // Byte 14 is the fifth letter of the name, which makes the copy "SAVE9".
    Mcd1Data[16 * 128 + 14] = '9';
    EXPECT_EQ(open("bu00:SAVE9"), failed);

    const struct {
        const char* pattern;
        std::vector<std::string> found;
    } cases[] = {
        {"bu00:SAV*", {"SAVE1", "SAVE10", "SAVE2"}},
        {"bu00:SAVE?", {"SAVE1", "SAVE2"}},
        {"bu00:OTHER", {"OTHER"}},
        {"bu00:??????????????????R?", {"A_NAME_OF_20_LETTERS"}},
        {"bu00:SAVE", {}},
        {"bu10:*", {}},
        {"cdrom:*", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        // The search goes on in the same buffer until a call returns 0. Files come in the order of
        // their frames, and '?' stands for exactly one character, so "SAVE?" leaves out SAVE10.
        for (u32 entry = call(sys::firstfile, {name(c.pattern), buffer}); entry != 0;
             entry = call(sys::nextfile, {buffer})) {
            found.push_back(guestText(entry));
            EXPECT_EQ(word(entry + 24), 8192u);
        }
        EXPECT_EQ(found, c.found) << c.pattern;
    }
}

TEST_P(CardFiles, CallsDeliverTheirEventsAndKeepTheirResults) {
    // Each handler appends its digit to s0: 1 for the hardware event, 2 for the software one.
    place(handlerCode, function({sll(s0, s0, 4), addiu(s0, s0, 1), li(v0, 99), li(a2, 99)}));
    place(otherCode, function({sll(s0, s0, 4), addiu(s0, s0, 2), li(v0, 99)}));
    enableEvent(hardware, done, modeHandler, handlerCode);
    enableEvent(software, done, modeHandler, otherCode);
    create("bu00:A");
    // With 0x8000 among the flags, a write through descriptor 3 returns 0 instead of the length,
    // yet still delivers both events.
    open("bu10:NOWAIT", 0x8200);

    const struct {
        // The handlers leave 99 in v0, so a call with a result of its own must set it after they
        // have run. 0xa0:0x70 has none, and there the 99 remains.
        Call call;
        std::vector<u32> arguments;
        u32 v0, events;
    } cases[] = {
        {sys::write, {2, buffer, 5}, 5, 0x12},
        {sys::read, {2, buffer, 6}, 6, 0x12},
        {sys::write, {3, buffer, 5}, 0, 0x12},
        {sys::write, {1, buffer, 5}, untouched, 0},
        {sys::read, {4, buffer, 5}, failed, 0},
        {cardWrite, {0, 70, buffer}, 1, 0x1},
        {cardRead, {0, 70, buffer}, 1, 0x1},
        {{0xa0, 0x70}, {}, 99, 0x12},
        {{0xa0, 0xab}, {}, 1, 0x2},
        {{0xa0, 0xac}, {}, 1, 0x2},
    };
    for (const auto& c : cases) {
        gpr(s0) = 0;
        EXPECT_EQ(call(c.call, c.arguments), c.v0) << std::hex << c.call.number;
        EXPECT_EQ(gpr(s0), c.events) << std::hex << c.call.number;
    }

    // Standard output takes the whole length, and nothing reaches the card.
    call(sys::write, {1, buffer, 5});
    EXPECT_EQ(gpr(a2), 0u);
}

TEST_P(CardFiles, CallsMarkPolledEventsDelivered) {
    // A polled event's handler is not run.
    place(handlerCode, function(increment(buffer)));
    const u32 events[] = {enableEvent(hardware, done, modePolled, handlerCode),
                          enableEvent(software, done, modePolled, handlerCode)};
    const struct {
        Call call;
        std::vector<u32> arguments;
        std::array<u32, 2> delivered;
    } cases[] = {
        {{0xa0, 0x70}, {}, {1, 1}},
        {{0xa0, 0xab}, {}, {0, 1}},
        {cardRead, {0, 70, otherBuffer}, {1, 0}},
    };
    // TestEvent takes away the delivery it reports, so each case starts with both events unmarked.
    for (const auto& c : cases) {
        call(c.call, c.arguments);
        EXPECT_EQ(
            (std::array{call(sys::TestEvent, {events[0]}), call(sys::TestEvent, {events[1]})}),
            c.delivered)
            << std::hex << c.call.number;
    }
    EXPECT_EQ(word(buffer), 0u);
}

TEST_P(CardFiles, SectorCallsReachTheCardInThePort) {
    const Bytes data = patternBytes(128);
    EXPECT_EQ(call(cardWrite, {0x10, 1023, putBytes(buffer, data)}), 1u);
    restart();
    // Port 0x10 is the second card; the first must still be empty. Sector 1023 is the last of the
    // card's 1024.
    EXPECT_EQ(Mcd1Data, CardImage{});
    EXPECT_EQ(call(cardRead, {0x10, 1023, buffer}), 1u);
    EXPECT_EQ(guestBytes(buffer, 128), data);
}

TEST_P(CardFiles, WhatLiesOutsideTheCardIsRefused) {
    putBytes(buffer, patternBytes(256));
    EXPECT_EQ(call(sys::write, {2, buffer, 128}), failed); // Nothing is open.
    EXPECT_EQ(create("bu00:" + std::string(32, 'N')), failed);
    EXPECT_EQ(create("bu00:" + std::string(31, 'N')), 2u);
    const CardImage before = Mcd1Data;

    // The first offset lies before the file, in the directory. The second is counted from the
    // file's start at 8192, so its 128 bytes would end one byte beyond the card.
    for (const u32 offset : {0u - 128, cardSize - 8192 - 127}) {
        call(sys::lseek, {2, offset, 0});
        EXPECT_EQ(call(sys::write, {2, buffer, 128}), failed);
        EXPECT_EQ(call(sys::read, {2, buffer, 128}), failed);
    }
    EXPECT_EQ(call(sys::lseek, {32, 0, 0}), failed);
    // 1 << 25 times 128 is 1 << 32, which in 32 bits would wrap to 0 and hit the directory.
    for (const u32 sector : {1024u, 1u << 25}) {
        EXPECT_EQ(call(cardWrite, {0, sector, buffer}), 0u);
        EXPECT_EQ(call(cardRead, {0, sector, buffer}), 0u);
    }
    EXPECT_EQ(Mcd1Data, before);
}

TEST_P(CardFiles, AFailedSaveIsReportedToTheGuest) {
    const u32 succeeded = enableEvent(hardware, done, modePolled);
    const u32 wentWrong = enableEvent(hardware, error, modePolled);
    create("bu00:OLD");
    {
        // Saving fails as long as this object lives; the end of the block makes room again.
        const FullDisk disk(0);
        EXPECT_EQ(call(sys::write, {2, buffer, 128}), failed);
        EXPECT_EQ(call(sys::TestEvent, {wentWrong}), 1u);
        EXPECT_EQ(call(cardWrite, {0, 64, buffer}), 0u);
        EXPECT_EQ(call(sys::TestEvent, {wentWrong}), 1u);
        EXPECT_EQ(call(sys::TestEvent, {succeeded}), 0u);
        EXPECT_EQ(call(erase, {name("bu00:OLD")}), 0u);
        EXPECT_EQ(create("bu00:NEW"), failed);
    }

    // The directory in memory is still the one in the file, so a second try lasts.
    EXPECT_EQ(slice(Mcd1Data, 0, 8192), slice(readFile(Config.mcd1Path), 0, 8192));
    EXPECT_EQ(create("bu00:NEW"), 2u);
    restart();
    // The failed erase left OLD in its block, and the failed creation did not use up block 2.
    EXPECT_EQ(blockOf("OLD"), 1u);
    EXPECT_EQ(blockOf("NEW"), 2u);
}
