#include "bus/accessors.h"
#include "bus/io_map.h"
#include "bus/root_counters.h"
#include "cdrom/mdec.h"
#include "common/config.h"
#include "core/interrupts.h"
#include "core/io_page.h"
#include "gpu/gpu.h"
#include "pad/memory_card.h"
#include "pad/serial_port.h"
#include "support/machine_test.h"

#include <algorithm>
#include <array>

using IoMap = MachineTest;

namespace {

constexpr u16 selectPort1 = 0x0002;

// The words of the page that hold the four registers.
constexpr u32 serialWords[] = {0x1f801044, 0x1f801048, 0x1f80104e & ~3u};

std::array<u16, 4> serialRegisters() {
    return {StatReg, ModeReg, CtrlReg, BaudReg};
}

} // namespace

// The serial port keeps these registers itself, apart from the page beneath them.
TEST_F(IoMap, TheSerialPortsRegistersAreHalfwordsOfTheirOwn) {
    for (const u32 word : serialWords)
        ioRegister(word) = 0xa5a50000 | word;
    StatReg = 0x0207;
    ModeReg = 0x004e;
    CtrlReg = 0x1003;
    BaudReg = 0x0088;
    EXPECT_EQ(psxMemRead16(0x1f801044), 0x0207u);
    EXPECT_EQ(psxMemRead16(0x1f801048), 0x004eu);
    EXPECT_EQ(psxMemRead16(0x1f80104a), 0x1003u);
    EXPECT_EQ(psxMemRead16(0x1f80104e), 0x0088u);
    for (const u32 word : serialWords)
        EXPECT_EQ(psxMemRead32(word), 0xa5a50000 | word) << std::hex << word;

    psxMemWrite16(0x1f801044, 0x1111);
    psxMemWrite16(0x1f801048, 0x2222);
    psxMemWrite16(0x1f80104e, 0x4444);
    // The acknowledge bit is not kept: it clears the interrupt bit of the status.
    psxMemWrite16(0x1f80104a, 0x1012);
    const std::array<u16, 4> written = {0x0007, 0x2222, 0x1002, 0x4444};
    EXPECT_EQ(serialRegisters(), written);
    for (const u32 word : serialWords)
        EXPECT_EQ(ioRegister(word), 0xa5a50000 | word) << std::hex << word;

    // Words are plain memory.
    for (const u32 word : serialWords)
        psxMemWrite32(word, 0x00100010);
    EXPECT_EQ(serialRegisters(), written);
    EXPECT_EQ(ioRegister(0x1f801048), 0x00100010u);
}

TEST_F(IoMap, TheSerialDataPortSendsAndTakesBytesLowFirst) {
    // The pad answers 0, 0x41, 0x5a, 0xef, 0x7f: its id, then the buttons.
    scripted.held = button::up | button::a;
    psxMemWrite16(0x1f80104a, selectPort1);

    // The address, then the pad's command.
    psxMemWrite16(0x1f801040, 0x4201);
    // A read takes the answer that waits, and does not move on.
    EXPECT_EQ(psxMemRead16(0x1f801040), 0x4141u);
    EXPECT_EQ(psxMemRead32(0x1f801040), 0x41414141u);
    // A word sends its low byte and three zeros; a 1 would start a new exchange.
    psxMemWrite32(0x1f801040, 0x01010100);
    // The last answer comes once, in the low byte.
    EXPECT_EQ(psxMemRead32(0x1f801040), 0x7fu);
    EXPECT_EQ(ioRegister(0x1f801040), 0u);

    psxMemWrite16(0x1f801040, 0x4201);
    psxMemWrite16(0x1f801040, 0);
    EXPECT_EQ(psxMemRead8(0x1f801040), 0xefu);
    psxMemWrite8(0x1f801040, 0);
    EXPECT_EQ(psxMemRead16(0x1f801040), 0x7fu);

    // A card that is being written takes every byte as data, so each word gives it four.
    for (const u32 byte : {0x81u, u32{'W'}, 0u, 0u, 0u, 1u}) {
        psxMemWrite8(0x1f801040, byte);
        psxMemRead8(0x1f801040);
    }
    // A byte store also lands in the page; the word stores below do not.
    EXPECT_EQ(ioRegister(0x1f801040), 1u);
    // The sector's 128 bytes, then the checksum and three more.
    for (u32 word = 1; word <= 33; ++word)
        psxMemWrite32(0x1f801040, 0xa5a5a500 | word);
    psxMemRead8(0x1f801040);
    std::array<u8, 128> sector = {};
    for (u32 word = 0; word < 32; ++word)
        sector[4 * word] = static_cast<u8>(word + 1);
    EXPECT_TRUE(std::ranges::equal(memoryCards[0].sector(1), sector));
}

// Each device port answers only at its own width; other widths see the page beneath it.
TEST_F(IoMap, DevicePortsAnswerAtTheirOwnWidthAndThePageAtOthers) {
    constexpr u32 spuTransferAddress = 0x1f801da6;
    for (const u32 word :
         {0x1f801800u, 0x1f801810u, 0x1f801814u, 0x1f801820u, 0x1f801824u, 0x1f801da4u})
        ioRegister(word) = 0xa5c30000 | (word & 0xffff);
    GPU_GP1 = 0x14802000;
    psxMemWrite32(0x1f801820, 0x12345678);
    // The index port takes the byte, and so does the page beneath it.
    psxMemWrite8(0x1f801800, 1);
    // The SPU keeps its registers; a halfword store leaves the page as it was.
    psxMemWrite16(spuTransferAddress, 0x1234);
    EXPECT_EQ(ioRegister<u16>(spuTransferAddress), 0xa5c3u);

    const struct {
        u32 address, width, expected;
    } cases[] = {
        {spuTransferAddress, 16, 0x1234},
        {spuTransferAddress, 8, 0xc3},
        {0x1f801da4, 32, 0xa5c31da4},
        {0x1f801814, 32, 0x14802000},
        {0x1f801814, 16, 0x1814},
        {0x1f801816, 8, 0xc3},
        {0x1f801820, 32, 0x12345678},
        {0x1f801820, 16, 0x5678},
        {0x1f801824, 8, 0x24},
        {0x1f801800, 32, 0xa5c31801},
        {0x1f801802, 16, 0xa5c3},
        {0x1f801824, 32, 0},
    };
    for (const auto& [address, width, expected] : cases) {
        const u32 read = width == 8    ? psxMemRead8(address)
                         : width == 16 ? psxMemRead16(address)
                                       : psxMemRead32(address);
        EXPECT_EQ(read, expected) << std::hex << address << " as " << std::dec << width;
    }
    // Status port: the index, and the two bits that always read as set.
    EXPECT_EQ(psxMemRead8(0x1f801800), 0x19u);

    // The SPU's range from its first halfword to its last.
    for (const auto& [address, spu] : {std::pair{0x1f801c00u, true},
                                       {0x1f801dfeu, true},
                                       {0x1f801bfeu, false},
                                       {0x1f801e00u, false}}) {
        ioRegister<u16>(address) = 0xa5c3;
        psxMemWrite16(address, 0x0ff0);
        EXPECT_EQ(ioRegister<u16>(address), spu ? 0xa5c3u : 0x0ff0u) << std::hex << address;
        EXPECT_EQ(psxMemRead16(address), 0x0ff0u) << std::hex << address;
    }

    // A word store to the SPU's range is plain memory, and the SPU does not see it.
    psxMemWrite32(0x1f801da4, 0x00070000);
    EXPECT_EQ(psxMemRead16(spuTransferAddress), 0x1234u);
    EXPECT_EQ(psxMemRead32(0x1f801da4), 0x00070000u);
}

TEST_F(IoMap, AResetClearsThePageAndHoldsTheForcedInterruptsOn) {
    const struct {
        int sioIrqAlways, spuIrqAlways;
        u32 held;
    } cases[] = {{0, 0, 0}, {1, 0, 0x80}, {0, 1, 0x200}, {1, 1, 0x280}};
    for (const auto& [sio, spu, held] : cases) {
        std::fill_n(psxH, pageSize, u8{0x5a});
        psxMemWrite16(0x1f801114, 8);
        psxMemWrite16(0x1f801118, 5);
        psxMemWrite8(0x1f801800, 1);
        psxMemWrite32(0x1f801820, 0x1234);
        Config.sioIrqAlways = sio;
        Config.spuIrqAlways = spu;

        psxHwReset();
        EXPECT_EQ(std::exchange(I_STAT(), 0), held) << held;
        EXPECT_TRUE(std::all_of(psxH, psxH + pageSize, [](u8 byte) { return byte == 0; }));
        EXPECT_EQ(psxCounters.target[1], 0xffffu);
        EXPECT_EQ(psxCounters.hsyncCountdown, 33868800 / 15734);
        EXPECT_EQ(psxMemRead32(0x1f801820), 0u);
        EXPECT_EQ(psxMemRead8(0x1f801800), 0x18u);

        // An acknowledge holds them on too, where the mask lets them through.
        I_MASK() = 0x2ff;
        psxMemWrite32(0x1f801070, 0xffffffff);
        EXPECT_EQ(I_STAT(), held);
        psxMemWrite16(0x1f801070, 0xff7f);
        EXPECT_EQ(I_STAT(), held & 0x200);
    }
}
