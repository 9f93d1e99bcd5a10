/*
 * Checks what the SPU's registers and sound RAM give back after writes, transfers and a close and
 * reopen. The transfer tests set the address register, move halfwords through the data register or
 * the DMA calls, then set the address again to read, since each transfer moves it on. Values from
 * before the first fixture are kept in constants at namespace scope.
 */
#include "spu/spu_test.h"
#include "spu/state.h"

#include <numeric>

namespace {

// Taken as the program starts, before any fixture has set them back: the control word and the XA
// volumes outlast every game, so only the program's start gives them their first values.
const u16 controlAtStart = SPU_readRegister(0x1f801c00 + reg::control);
const std::array<int, 2> xaVolumesAtStart = {iLeftXAVol, iRightXAVol};

} // namespace

TEST(SpuAtStart, HasItsVoicesOffAndTheXaStreamAtFullVolume) {
    EXPECT_EQ(controlAtStart, 0);
    EXPECT_EQ(xaVolumesAtStart, (std::array<int, 2>{0x7fff, 0x7fff}));
}

using SpuRegisters = SpuTest;

TEST_F(SpuRegisters, ReadBack) {
    const struct {
        u32 offset, written, read;
    } cases[] = {
        {0x170 + reg::pitch, 0x5000, 0x5000}, // As written, not as limited.
        {0x170 + reg::envelope, 0x1234, 0},   {0x170 + reg::repeat, 0xfffe, 0xfffe},
        {reg::irq, 0x4321, 0x4321},           {reg::address, 0xabcd, 0xabcd},
        {reg::control, 0xc0a0, 0xc0a0},       {reg::status, 0xffff, 0xf800},
        {reg::xaLeft, 0xffff, 0xffff},        {0x1fe, 0x5a5a, 0x5a5a},
    };
    // Everything is written before anything is read, so a write that spills into another register
    // of the table shows.
    for (const auto& c : cases)
        set(c.offset, c.written);
    for (const auto& c : cases)
        EXPECT_EQ(get(c.offset), c.read) << std::hex << c.offset;
}

TEST_F(SpuRegisters, TransfersWrapAtTheEndOfSoundRam) {
    std::vector<u16> written(12);
    std::iota(written.begin(), written.end(), 100);
    // Four halfwords fill the last 8 bytes and the other eight go to 0 to 15, so the address ends
    // at 16, which reads as 16 / 8 = 2.
    upload(0x7fff8, written);
    EXPECT_EQ(get(reg::address), 2);

    set(reg::address, 0xffff);
    for (const u16 halfword : written)
        EXPECT_EQ(get(reg::data), halfword);

    set(reg::address, 0xffff);
    for (const u32 halfword : {1, 2, 3, 4, 5})
        set(reg::data, halfword);
    std::vector<u16> read(6);
    set(reg::address, 0xffff);
    SPU_readDMAMem(read.data(), 6);
    // The fifth halfword wrapped to address 0 and replaced 104; 105 behind it is left from the
    // upload.
    EXPECT_EQ(read, (std::vector<u16>{1, 2, 3, 4, 5, 105}));
}

TEST_F(SpuRegisters, ATransferWithoutAnAddressOrLongerThanSoundRamStaysInside) {
    EXPECT_EQ(get(reg::address), 0xffff);
    std::vector<u16> written(2 * 0x40000 + 1, 7);
    written.back() = 9;
    SPU_writeDMAMem(written.data(), static_cast<int>(written.size()));

    std::vector<u16> read(5);
    set(reg::address, 0xffff);
    SPU_readDMAMem(read.data(), 5);
    // The 9 is fourth from 0x7fff8, at 0x7fffe. That is where the transfer began, as two turns of
    // 0x40000 halfwords and one more end on the first one written.
    EXPECT_EQ(read, (std::vector<u16>{7, 7, 7, 9, 7}));
}

TEST_F(SpuRegisters, ReopeningClearsTheVoicesAndKeepsSoundRamAndControl) {
    upload(0x1000, {0xbeef});
    set(reg::control, 0xc000);
    set(reg::irq, 5);
    set(reg::repeat, 6);
    set(reg::keyOn, 1);

    EXPECT_EQ(SPU_open(), 0);
    EXPECT_EQ(get(reg::envelope), 1) << "a second open changes nothing";

    SPU_close();
    EXPECT_EQ(SPU_close(), 0);
    SPU_open();
    EXPECT_EQ(get(reg::envelope), 0);
    EXPECT_EQ(get(reg::repeat), 0);
    EXPECT_EQ(get(reg::irq), 0);
    EXPECT_EQ(get(reg::address), 0xffff);
    EXPECT_EQ(get(reg::control), 0xc000);
    set(reg::address, 0x1000 / 8);
    EXPECT_EQ(get(reg::data), 0xbeef);
}

TEST(SpuFreeze, HasAnEmptyRecord) {
    SPUFreeze_t record = {{}, 99};
    // The size starts at 99, so the 0 below must have been stored by the call.
    EXPECT_EQ(SPU_freeze(spuFreezeAskSize, &record), 1);
    EXPECT_EQ(record.size, 0u);
}
