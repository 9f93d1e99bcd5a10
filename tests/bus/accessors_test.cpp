/*
 * Checks the guest's loads and stores against the memory map: which addresses are RAM, which keep
 * a store, where misaligned accesses land and how far bulk access reaches. Stores are also watched
 * for their effect on recRAM and recROM, which hold one translation slot per guest word; the tests
 * fill them with 1 so that a dropped slot shows as 0. Cache isolation and the loading of the BIOS
 * image are tested on the same memory.
 */
#include "bus/accessors.h"
#include "common/config.h"
#include "core/translation_slots.h"
#include "machine/machine.h"
#include "platform/messages.h"
#include "support/machine_test.h"

#include <algorithm>
#include <cstdio>

using Accessors = MachineTest;

TEST_F(Accessors, RamAppearsInEveryMirror) {
    psxMemWrite32(0x00001000, 0x12345678);
    for (const u32 mirror : {0x00201000u, 0x00601000u, 0x80001000u, 0xa0001000u, 0x80601000u}) {
        EXPECT_EQ(psxMemRead32(mirror), 0x12345678u) << std::hex << mirror;
        EXPECT_TRUE(isRamAddress(mirror)) << std::hex << mirror;
    }
    // Each window ends after its fourth copy.
    for (const u32 window : {0x00000000u, 0x80000000u, 0xa0000000u}) {
        EXPECT_TRUE(isRamAddress(window + 0x7fffff)) << std::hex << window;
        EXPECT_FALSE(isRamAddress(window + 0x800000)) << std::hex << window;
        // For the window at 0 this wraps round to 0xffffffff.
        EXPECT_FALSE(isRamAddress(window - 1)) << std::hex << window;
    }
}

TEST_F(Accessors, OnlyWritableMemoryKeepsAStore) {
    const struct {
        u32 address;
        bool kept;
    } cases[] = {
        {0x1f000000, true},  {0x1f800010, true},  {0x1f802000, true},  {0xbfc70000, false},
        {0x1fc00000, false}, {0x9fc00000, false}, {0xbf801070, false}, {0x00800000, false},
    };
    // The narrower stores replace the low end of the word: 0x11111111 becomes 0x11112222, then
    // 0x11112283. The last byte has its top bit set, so the signed read must extend it to
    // 0xffffff83.
    for (const auto [address, kept] : cases) {
        psxMemWrite32(address, 0x11111111);
        psxMemWrite16(address, 0x2222);
        psxMemWrite8(address, 0x83);
        EXPECT_EQ(psxMemRead32(address), kept ? 0x11112283 : 0u) << std::hex << address;
        EXPECT_EQ(psxMemReadS8(address), kept ? 0xffffff83 : 0u) << std::hex << address;
    }
}

TEST_F(Accessors, MisalignedAccessesAreAlignedDown) {
    // These are the last words of their regions, where an access that was not aligned down would
    // run past the end. The halfword stored at word + 3 goes to word + 2, the upper half, which
    // gives 0x88993344.
    for (const u32 word : {0x801ffffcu, 0x1f80fffcu}) {
        psxMemWrite32(word + 3, 0x11223344);
        psxMemWrite16(word + 3, 0x8899);
        EXPECT_EQ(psxMemRead32(word + 1), 0x88993344u);
        EXPECT_EQ(psxMemRead16(word + 1), 0x3344u);
        EXPECT_EQ(psxMemReadS16(word + 3), 0xffff8899u);
    }
}

TEST_F(Accessors, AStoreDropsTheTranslationOfItsWordAlone) {
    mapTranslationSlots();
    // The ROM's slots end where the ROM does.
    EXPECT_EQ(translationSlot(0xbfc7fffc), &recROM.back());
    EXPECT_EQ(translationSlot(0xbfc80000), nullptr);
    for (const auto store : {psxMemWrite8, psxMemWrite16, psxMemWrite32}) {
        recRAM.fill(1);
        // This address is misaligned and in the second copy of RAM: 0x210006 less 0x200000,
        // rounded down to a word, is 0x10004. The next two stores are outside RAM, but would hit
        // its first slot if their addresses were merely masked to RAM's size.
        store(0xa0210006, 0);
        store(0x1f000000, 0);
        store(0x1f800000, 0);
        EXPECT_EQ(*translationSlot(0x80010004), 0u);
        EXPECT_EQ(std::ranges::count(recRAM, 0), 1);
    }
}

TEST_F(Accessors, IsolatedRamLosesTranslationsButKeepsItsContents) {
    mapTranslationSlots();
    for (const u32 isolate : {0x800u, 0x804u}) {
        // Only a word store reaches the register.
        psxMemWrite16(0xfffe0130, isolate);
        psxMemWrite8(0xfffe0130, isolate);
        // This store lands, since the two narrow ones above did not isolate RAM. The 7 has to
        // survive everything up to the end of the isolation.
        psxMemWrite32(0x80010000, 7);
        recRAM.fill(1);
        recROM.fill(1);

        psxMemWrite32(0xfffe0130, isolate);
        // A value that the register does not act on leaves the isolation as it was.
        psxMemWrite32(0xfffe0130, 0x1234);
        psxMemWrite16(0x80010000, 8);
        psxMemWrite8(0x80010000, 8);
        // The halfword and byte stores changed neither the contents nor the slot. The word store
        // that follows drops the slot and still leaves the 7.
        EXPECT_EQ(*translationSlot(0x80010000), 1u);
        psxMemWrite32(0x80010000, 9);
        psxMemWrite32(0x1f800000, 9);
        EXPECT_EQ(*translationSlot(0x80010000), 0u);
        EXPECT_EQ(psxMemRead32(0x80010000), 7u) << std::hex << isolate;
        EXPECT_EQ(psxMemRead32(0x1f800000), 9u);
        // The ROM's translations go the same way.
        psxMemWrite32(0xbfc70104, 9);
        EXPECT_EQ(recROM[0x70104 / 4], 0u);
        EXPECT_EQ(std::ranges::count(recROM, 0), 1);
        recROM.fill(1);

        // This value ends the isolation, so the second round starts with RAM writable again.
        psxMemWrite32(0xfffe0130, 0x1e988);
        psxMemWrite32(0x80010000, 10);
        EXPECT_EQ(psxMemRead32(0x80010000), 10u);
        // With RAM writable, a store to the ROM is dropped and so is nothing else.
        psxMemWrite32(0xbfc00100, 10);
        EXPECT_EQ(std::ranges::count(recROM, 0), 0);
    }
}

TEST_F(Accessors, IsolationDoesNotOutliveAGame) {
    psxMemWrite32(0xfffe0130, 0x800);
    psxShutdown();
    ASSERT_EQ(psxInit(), 0);
    EXPECT_TRUE(mem_writeok);
    psxMemWrite32(0x80010000, 1);
    EXPECT_EQ(psxMemRead32(0x80010000), 1u);
}

TEST_F(Accessors, ABiosImageFillsTheRomAsFarAsItGoesAndNoFurther) {
    // An image longer than the ROM, of bytes that are never 0.
    Bytes image(0x80000 + 0x10000);
    // The bytes run from 1 to 251 and repeat at an odd distance, so a piece copied from the wrong
    // power-of-two offset would differ.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<u8>(i % 251 + 1);
    const struct {
        std::size_t length; // of the file, or 0 for none
        int hleBios, hleBiosAfter;
        u32 delay;
        std::size_t loaded;
    } cases[] = {
        {8, 0, 0, 0, 8},
        {image.size(), 0, 0, 0, 0x80000},
        // The high-level BIOS takes no image, however long.
        {image.size(), 1, 1, 0, 0},
        {0, 0, 1, 2000, 0},
    };
    const auto isZero = [](const u8* first, std::size_t count) {
        return std::all_of(first, first + count, [](u8 byte) { return byte == 0; });
    };
    for (const auto& c : cases) {
        std::remove((folder / "scph1001.bin").c_str());
        // With no file to load, the reset turns hleBios on by itself and the clock moves on by
        // 2000.
        if (c.length)
            writeFile(folder / "scph1001.bin", std::span(image).first(c.length));
        // Junk in the ROM shows whether the reset clears what a short image does not cover.
        std::fill_n(psxR, romSize, u8{0xee});
        Config.hleBios = c.hleBios;
        const u32 start = scripted.now;
        psxMemReset();
        EXPECT_EQ(Config.hleBios, c.hleBiosAfter) << c.length;
        EXPECT_EQ(scripted.now - start, c.delay) << c.length;
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + c.loaded, psxR)) << c.length;
        EXPECT_TRUE(isZero(psxR + c.loaded, 0x80000 - c.loaded)) << c.length;
        // What is left of the image reaches no other memory.
        EXPECT_TRUE(isZero(psxM, 0x200000)) << c.length;
        EXPECT_TRUE(isZero(psxP, 0x10000)) << c.length;
        EXPECT_TRUE(isZero(psxNULLread, 0x10000)) << c.length;
    }
    EXPECT_EQ(__sysmsg, "BIOS NOT FOUND: " + folder.path() + "/scph1001.bin");
}

TEST_F(Accessors, BulkAccessEndsWithItsRegion) {
    const struct {
        u32 address;
        std::size_t readable, writable;
    } cases[] = {
        {0x80000000, 0x200000, 0x200000},
        {0xa03ffff0, 16, 16},
        {0x1f00fff0, 16, 16},
        {0x1f800000, 0x10000, 0x10000},
        {0xbfc6fff0, 0x10010, 0},
        {0x4000fff0, 16, 0},
        {0xbfc8fff0, 16, 0},
        {0x9f80fff0, 16, 0},
        {0xbf800000, 0x10000, 0},
    };
    // A span ends with its RAM copy, its ROM or its 64 KB page. From 0xbfc6fff0 the ROM has
    // 0x80000 - 0x6fff0 = 0x10010 bytes left. Where stores are dropped, the writable span is
    // empty.
    for (const auto& c : cases) {
        EXPECT_EQ(guestReadable(c.address).size(), c.readable) << std::hex << c.address;
        EXPECT_EQ(guestWritable(c.address).size(), c.writable) << std::hex << c.address;
    }
}
