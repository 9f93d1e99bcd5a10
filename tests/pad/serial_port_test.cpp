#include "bus/io_map.h"
#include "bus/scheduler.h"
#include "core/clocks.h"
#include "core/interrupts.h"
#include "machine/machine.h"
#include "pad/memory_card.h"
#include "pad/serial_port.h"
#include "support/cards.h"
#include "support/machine_test.h"

#include <random>

using namespace mips;

namespace {

constexpr u16 port1 = 0x0002;
constexpr u16 port2 = 0x2002;

// Status, mode, control and baud, as the guest reads them.
std::array<u16, 4> registers() {
    return {psxHwRead16(0x1f801044), psxHwRead16(0x1f801048), psxHwRead16(0x1f80104a),
            psxHwRead16(0x1f80104e)};
}

// Taken as the program starts, before any machine has been made: every test machine puts them
// back as they are here. No card exchange is under way then, or every update would interrupt.
const std::array<u16, 4> registersAtStart = registers();
const u32 cardExchangeAtStart = mcdst;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        std::ranges::copy(part, std::back_inserter(all));
    return all;
}

Bytes talk(const Bytes& sent) {
    Bytes answers;
    for (const u8 byte : sent) {
        sioWrite8(byte);
        answers.push_back(sioRead8());
    }
    return answers;
}

Bytes talk(u16 port, const Bytes& sent) {
    sioWriteCtrl16(0);
    sioWriteCtrl16(port);
    return talk(sent);
}

Bytes readCommand(u8 high, u8 low) {
    return join({{0x81, 'R', 0, 0, high, low}, Bytes(134)});
}

Bytes writeCommand(u8 high, u8 low, const Bytes& data) {
    return join({{0x81, 'W', 0, 0, high, low}, data, Bytes(4)});
}

Bytes readAnswer(u8 high, u8 low, const Bytes& data) {
    u8 checksum = high ^ low;
    for (const u8 byte : data)
        checksum ^= byte;
    return join({{0, 0, 0x5a, 0x5d, 0, high, 0x5c, 0x5d, high, low}, data, {checksum, 'G'}});
}

class SerialPort : public MachineTest {
protected:
    // Lets the cycles pass and says whether the serial interrupt is then pending.
    static bool pass(u32 cycles) {
        psxRegs->cycle += cycles;
        update_hw(cycles);
        return I_STAT() & 0x80;
    }

    static void acknowledge() {
        I_STAT() = 0;
        sioWriteCtrl16(CtrlReg | 0x10);
    }

    void freeze(int mode) {
        const gzFile file = gzopen(piece.c_str(), mode == freezeSave ? "wbT" : "rb");
        EXPECT_EQ(sioFreeze(file, mode), 0);
        gzclose(file);
    }

    const std::string piece = folder / "piece";
    const Bytes data = patternBytes(128);
};

} // namespace

TEST_F(SerialPort, AnswersForThePads) {
    scripted.held = button::up | button::a;
    const struct {
        u16 port;
        Bytes sent, answers;
    } cases[] = {
        {port1, {1, 0x42, 0, 0, 0, 0}, {0, 0x41, 0x5a, 0xef, 0x7f, 0}},
        // With no port selected nothing answers, and the buffer gives back the last exchange.
        {0x2000, {1, 0x42, 0, 0, 0, 0}, {0, 0x41, 0x5a, 0xef, 0x7f, 0}},
        // The reply keeps the length that a standard pad's id gives it.
        {port1, {1, 0x43, 0, 0, 0, 0}, {0, 0x43, 0x5a, 0xef, 0x7f, 0}},
        {port1, {1, 0x45, 0, 0, 0, 0}, {0, 0xf3, 0x5a, 0xef, 0x7f, 0}},
        // A byte that is no command ends the exchange, and so does a card command that is neither
        // a read nor a write.
        {port1, {1, 0, 1, 0x42, 0}, {0, 0, 0, 0x41, 0x5a}},
        {port1, {1, 1, 1, 0x42, 0}, {0, 0, 0, 0x41, 0x5a}},
        {port1, {0x81, 'X', 1, 0x42, 0}, {0, 0, 0, 0x41, 0x5a}},
        // No pad answers on port 2, so nothing there takes the commands that a standard pad does.
        {port2, join({{1, 0x42}, Bytes(32)}), join({{0}, Bytes(32, 0xff), {0}})},
        {port2, join({{1, 0x43}, Bytes(32)}), join({{0}, Bytes(32, 0xff), {0}})},
        {port2, join({{1, 0x45}, Bytes(32)}), join({{0}, Bytes(32, 0xff), {0}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(talk(c.port, c.sent), c.answers);

    // Only a probe of port 1 reads the buttons, and with them the hot keys.
    scripted.held = button::shoulder2 | button::volumeUp;
    talk(port2, {1, 0x42, 0, 0, 0});
    EXPECT_EQ(PsxClockMult, 100u);
    talk(port1, {1});
    EXPECT_EQ(PsxClockMult, 101u);
}

TEST_F(SerialPort, InterruptsAfterEveryPadByteButTheLast) {
    sioWriteCtrl16(port1);
    for (const u8 byte : {1, 0x42, 0, 0}) {
        talk({byte});
        EXPECT_FALSE(pass(399));
        EXPECT_TRUE(pass(1));
        EXPECT_EQ(StatReg, 0x207);
        acknowledge();
        EXPECT_EQ(StatReg, 0x007);
        EXPECT_EQ(CtrlReg, port1);
    }
    talk({0});
    EXPECT_EQ(StatReg, 0x005);
    EXPECT_FALSE(pass(1000));

    for (const u16 reset : {0x0010, 0x0042}) {
        talk(port1, {1});
        sioWriteCtrl16(reset);
        EXPECT_FALSE(pass(1000));
        EXPECT_EQ(StatReg, 0x005);
    }

    Config.sioIrqAlways = 1;
    talk(port1, {1});
    EXPECT_FALSE(isScheduled(eventSio));
}

TEST_F(SerialPort, KeepsItsRegistersAndItsExchangeFromOneGameToTheNext) {
    EXPECT_EQ(registersAtStart, (std::array<u16, 4>{5, 0, 0, 0}));
    EXPECT_EQ(cardExchangeAtStart, 0u);

    psxHwWrite16(0x1f801048, 0x004d);
    psxHwWrite16(0x1f80104e, 0x0088);
    psxHwWrite16(0x1f80104a, port1);
    talk({1});
    psxReset();
    EXPECT_EQ(registers(), (std::array<u16, 4>{7, 0x4d, port1, 0x88}));
    EXPECT_EQ(talk({0x42, 0, 0, 0}), (Bytes{0x41, 0x5a, 0xff, 0xff}));

    // Resetting the exchange leaves the mode and the baud rate as they were.
    talk({1});
    psxHwWrite16(0x1f80104a, 0x0040);
    EXPECT_EQ(registers(), (std::array<u16, 4>{5, 0x4d, 0x40, 0x88}));
}

TEST_F(SerialPort, WaitsForTheCycleMultiplierInSinglePrecision) {
    // 200 times the multiplier, rounded to a float and then truncated. In double precision the
    // products of these two fall just short of a whole number.
    const struct {
        float multiplier;
        u32 delay;
    } cases[] = {{1.9f, 380}, {2.3f, 460}};
    for (const auto& c : cases) {
        PsxCycleMult = c.multiplier;
        talk(port1, {1});
        EXPECT_FALSE(pass(c.delay - 1)) << c.multiplier;
        EXPECT_TRUE(pass(1)) << c.multiplier;
        acknowledge();
    }
}

TEST_F(SerialPort, ACardInterruptsAfterEachByteAtTheNextUpdate) {
    sioWriteCtrl16(port1);
    const Bytes sent = readCommand(0, 1);
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        sioWrite8(sent[i]);
        ASSERT_FALSE(I_STAT() & 0x80) << i;
        ASSERT_TRUE(pass(1)) << i;
        acknowledge();
        sioRead8();
    }
    // Read at once, the last answer ends the exchange, and its interrupt waits for the delay.
    sioWrite8(sent.back());
    EXPECT_EQ(sioRead8(), 'G');
    EXPECT_FALSE(pass(399));
    EXPECT_TRUE(pass(1));
    acknowledge();
    EXPECT_FALSE(pass(1000));
}

TEST_F(SerialPort, WritesAndReadsCardSectors) {
    EXPECT_EQ(talk(port2, writeCommand(3, 0xff, data)),
              join({{0, 0, 0x5a, 0x5d, 0, 3, 0xff}, data, {0x5c, 0x5d, 'G'}}));
    EXPECT_EQ(readFile(Config.mcd2Path), join({Bytes(cardSize - 128), data}));
    EXPECT_EQ(talk(port2, readCommand(3, 0xff)), readAnswer(3, 0xff, data));
    EXPECT_EQ(talk(port1, readCommand(3, 0xff)), readAnswer(3, 0xff, Bytes(128)));

    // Reading changes neither card.
    EXPECT_EQ(readFile(Config.mcd2Path), join({Bytes(cardSize - 128), data}));
    EXPECT_EQ(slice(Mcd2Data, 0, cardSize), join({Bytes(cardSize - 128), data}));
    EXPECT_EQ(Mcd1Data, CardImage{});
    EXPECT_TRUE(readFile(Config.mcd1Path).empty());
}

TEST_F(SerialPort, StoresNothingOfAWriteThatIsCutShortOrHasNoSector) {
    const std::string cardFile = Config.mcd1Path;
    Bytes cut = writeCommand(0, 1, data);
    cut.pop_back();
    talk(port1, cut);
    talk(0x2000, writeCommand(0, 1, data));
    talk(port1, writeCommand(4, 0, data));
    EXPECT_EQ(talk(port1, readCommand(4, 0)), readAnswer(4, 0, Bytes(128)));

    EXPECT_EQ(Mcd1Data, CardImage{});
    EXPECT_EQ(Mcd2Data, CardImage{});
    EXPECT_TRUE(readFile(Config.mcd1Path).empty());

    // Nor is anything beyond the image touched: the next sector still goes to the card's file.
    talk(port1, writeCommand(0, 5, data));
    EXPECT_EQ(readFile(cardFile), join({Bytes(5 * 128), data, Bytes(cardSize - 6 * 128)}));
}

TEST_F(SerialPort, GoesOnWithAnExchangeFromItsPieceOfAStateFile) {
    // Every word of the piece holds a value of its own, so that none can stand in for another.
    const Bytes command = writeCommand(3, 0x19, data);
    ModeReg = 0x0d;
    BaudReg = 0x88;
    talk(port2, slice(command, 0, 50));
    freeze(freezeSave);

    const Bytes stored = readFile(piece);
    ASSERT_EQ(stored.size(), 4396u);
    const auto words = loadUnaligned<std::array<u32, 11>>(&stored[256]);
    EXPECT_EQ(words, (std::array<u32, 11>{7, 0x0d, port2, 0x88, 131, 43, 5, 2, 3, 0x19, 0}));

    talk(port1, readCommand(0, 0));
    freeze(freezeLoad);
    talk(slice(command, 50, command.size() - 50));
    EXPECT_EQ(slice(Mcd2Data, 0x319 * 128, 128), data);
    EXPECT_EQ(Mcd1Data, CardImage{});

    // The stages of a card read, as the piece holds them in mcdst and rdwr.
    const struct {
        std::size_t sent;
        u32 stage, command;
    } stages[] = {{1, 1, 0}, {2, 1, 1}, {4, 2, 1}, {5, 3, 1}, {6, 4, 1}, {7, 5, 1}};
    for (const auto& s : stages) {
        talk(port1, slice(readCommand(0, 1), 0, s.sent));
        freeze(freezeSave);
        const auto held = loadUnaligned<std::array<u32, 2>>(&readFile(piece)[280]);
        EXPECT_EQ(held, (std::array<u32, 2>{s.stage, s.command})) << s.sent;
    }
}

TEST_F(SerialPort, StaysInsideItsBuffersWhateverIsLoadedOrSent) {
    std::mt19937 random(1);
    for (int round = 0; round < 300; ++round) {
        Bytes stored = patternBytes(4396, round);
        for (u32 offset = 256; offset < 300; offset += 4) {
            const u32 ranges[] = {3, 6, 300, ~0u};
            storeUnaligned<u32>(&stored[offset], random() % ranges[random() % 4]);
        }
        writeFile(piece, stored);
        freeze(freezeLoad);
        for (int i = 0; i < 400; ++i) {
            sioWrite8(static_cast<u8>(random()));
            if (round % 2 || i > 300)
                sioRead8();
        }
        ASSERT_EQ(talk(port1, {1, 0x42, 0, 0, 0}), (Bytes{0, 0x41, 0x5a, 0xff, 0xff}));
    }
}

namespace {

class SerialGuest : public EachCoreTest {
protected:
    // As a driver does it: every byte but the last is followed by a wait for the interrupt.
    static Bytes guestExchange(const Bytes& sent) {
        constexpr u32 buffer = 0x80020000;
        const auto size = static_cast<u32>(sent.size());
        std::ranges::copy(sent, guestWritable(buffer).begin());
        EXPECT_TRUE(run({
            lui(s0, 0x1f80),
            li(s1, buffer),
            li(s2, buffer + size - 1),
            ori(s3, zero, port1 | 0x10),
            sh(zero, 0x104a, s0),
            sh(s3, 0x104a, s0),
            // Each byte.
            lbu(t0, 0, s1),
            nop,
            sb(t0, 0x1040, s0),
            lbu(t0, 0x1040, s0),
            nop,
            sb(t0, 0, s1),
            beq(s1, s2, 8),
            addiu(s1, s1, 1),
            // The wait.
            lhu(t0, 0x1044, s0),
            nop,
            andi(t0, t0, 0x200),
            beq(t0, zero, -4),
            nop,
            beq(zero, zero, -14),
            sh(s3, 0x104a, s0),
        }));
        return slice(guestReadable(buffer), 0, size);
    }
};

} // namespace

RUN_ON_EACH_CORE(SerialGuest);

TEST_P(SerialGuest, ReadsThePadAndFindsItsSectorAfterARestart) {
    scripted.held = button::start | button::x;
    EXPECT_EQ(guestExchange({1, 0x42, 0, 0, 0}), (Bytes{0, 0x41, 0x5a, 0xf7, 0xbf}));

    const Bytes data = patternBytes(128);
    EXPECT_EQ(guestExchange(writeCommand(0, 0x12, data)).back(), 'G');
    Mcd1Data = {};
    LoadMcds(Config.mcd1Path, Config.mcd2Path);
    EXPECT_EQ(slice(Mcd1Data, 0x900, 128), data);
    EXPECT_EQ(guestExchange(readCommand(0, 0x12)), readAnswer(0, 0x12, data));
}
