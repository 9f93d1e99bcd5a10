#include "machine/state_file.h"

#include "bios/kernel.h"
#include "bus/accessors.h"
#include "bus/root_counters.h"
#include "bus/scheduler.h"
#include "gpu/gpu.h"
#include "machine/machine.h"
#include "support/machine_test.h"
#include "support/state_layout.h"

#include <algorithm>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

class StateFile : public MachineTest {
protected:
    const std::string path = folder / "game.svs";

    Bytes inflated() const { return gunzipped(readFile(path)); }

    int load(const Bytes& stream) const {
        writeFile(path, gzipped(stream));
        return LoadState(path.c_str());
    }

    // What the file's check says must be what loading it does. A refused file changes nothing.
    int checkAndLoad(std::span<const u8> file) const {
        writeFile(path, file);
        const Bytes ram(psxM, psxM + ramSize);
        const int verdict = VerifyState(path.c_str());
        const int loaded = LoadState(path.c_str());
        EXPECT_EQ(verdict, loaded);
        if (loaded != 0) {
            EXPECT_TRUE(Bytes(psxM, psxM + ramSize) == ram);
        }
        return loaded;
    }

    // Saves in a child process that has been put in a bad spot; returns its wait status.
    int saveWhile(void (*sabotage)()) const {
        if (fork() == 0) {
            sabotage();
            _exit(SaveState(path.c_str()) == -1 ? 0 : 1);
        }
        int status = 0;
        wait(&status);
        return status;
    }
};

void limitFileSize() {
    const rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

TEST_F(StateFile, HoldsEachPieceAtItsPlaceAndPutsItBack) {
    psxMemWrite32(0x80100000, 0x11111111);
    psxMemWrite32(0x1f800010, 0x22222222);
    for (const u32 word : {0xa0000000u, 0u, 0x00010002u, 0x33333333u})
        GPU_writeData(word);
    for (u32 counter = 0; counter < 3; ++counter) {
        psxMemWrite16(io::counterMode(counter), 8);
        psxMemWrite16(io::counterTarget(counter), 0x500 + counter);
    }
    update_hw(40);
    update_hw(40);
    // Marks in the register file's neighbouring words, so that their order shows.
    psxRegs->lo = 0x55555555;
    psxRegs->hi = 0x66666666;
    psxRegs->code = 0x77777777;
    psxRegs->cycle = 0x88888888;
    psxRegs->eventFlags = 0x99999999;
    psxRegs->reserved1[35] = 0x44444444;
    // Marks in the serial port's piece and the CD-ROM's, so that the devices' order shows.
    psxMemWrite16(0x1f801048, 0x000d);
    psxMemWrite8(0x1f801800, 1);
    psxMemWrite8(0x1f801802, 0x1f);

    ASSERT_EQ(SaveState(path.c_str()), 0);
    const Bytes stream = inflated();
    ASSERT_EQ(stream.size(), stateLayout::size);
    EXPECT_STREQ(reinterpret_cast<const char*>(stream.data()), "PSX STATE");
    const std::pair<std::size_t, u32> words[] = {
        {stateLayout::ram + 0x100000, 0x11111111},
        {stateLayout::page + 0x10, 0x22222222},
        {stateLayout::page + 0x1110, 80},
        {stateLayout::gpu, 1},
        {stateLayout::gpu + 1032, 0x33333333},
        {stateLayout::spuLength, 0},
        {stateLayout::serialPort + 256, 5},    // The serial status as a reset leaves it,
        {stateLayout::serialPort + 260, 0x0d}, // the mode register,
        {stateLayout::cdrom, 0x1f0000},        // the CD-ROM's interrupt enable, in byte 2,
        {stateLayout::cdrom + 39360, 0},       // and the hardware piece's zeros after it.
        {stateLayout::counters, 0x500},
        {stateLayout::registers + 0x80, 0x55555555},
        {stateLayout::registers + 0x84, 0x66666666},
        {stateLayout::registers + 0x28c, 0x77777777},
        {stateLayout::registers + 0x290, 0x88888888},
        {stateLayout::registers + 0x294, 0x99999999},
        {stateLayout::registers + 932, 0x44444444},
    };
    for (const auto& [offset, value] : words)
        EXPECT_EQ(loadUnaligned<u32>(&stream[offset]), value) << offset;

    psxReset();
    for (const u32 word : {0xa0000000u, 0u, 0x00010002u, 0u})
        GPU_writeData(word);
    ASSERT_EQ(CheckState(path.c_str()), 0);
    ASSERT_EQ(LoadState(path.c_str()), 0);
    EXPECT_EQ(psxCounters.target[1], 0x501u);
    EXPECT_EQ(psxCounters.target[2], 0x502u);
    ASSERT_EQ(SaveState(path.c_str()), 0);
    EXPECT_TRUE(inflated() == stream);
}

TEST_F(StateFile, AForeignSpuPieceIsSteppedOverWithinReason) {
    ASSERT_EQ(SaveState(path.c_str()), 0);
    Bytes stream = inflated();
    storeUnaligned<u32>(&stream[stateLayout::counters], 0x1234);
    storeUnaligned<u32>(&stream[stateLayout::spuLength], 5);
    stream.insert(stream.begin() + stateLayout::spuLength + 4, 5, 0xff);
    // Only the header's nine characters count.
    std::fill(stream.begin() + 9, stream.begin() + 32, 'X');
    storeUnaligned<u32>(&stream[stateLayout::registers], 5); // Register 0 reads 0 all the same.
    EXPECT_EQ(load(stream), 0);
    EXPECT_EQ(psxCounters.target[0], 0x1234u);
    EXPECT_EQ(psxRegs->gpr[0], 0u);

    storeUnaligned<u32>(&stream[stateLayout::spuLength], 0xffffffff);
    EXPECT_EQ(load(stream), -1);
}

TEST_F(StateFile, ADamagedFileIsRefused) {
    EXPECT_EQ(LoadState(path.c_str()), -1);
    EXPECT_EQ(VerifyState(path.c_str()), -1);
    EXPECT_EQ(CheckState(path.c_str()), -1);
    psxMemWrite32(0x80100000, 0x11111111);
    ASSERT_EQ(SaveState(path.c_str()), 0);
    const Bytes file = readFile(path);
    const Bytes stream = inflated();
    psxMemWrite32(0x80100000, 0);

    // Streams cut short in each part of the file, and each gzipped whole.
    for (const std::size_t length :
         {std::size_t{9}, stateLayout::ram + 5, stateLayout::gpu + 7, stateLayout::serialPort + 1,
          stateLayout::cdrom + 100, stateLayout::mdec, stateLayout::size - 1})
        EXPECT_EQ(checkAndLoad(gzipped(std::span(stream).first(length))), -1) << length;
    EXPECT_EQ(checkAndLoad(gzipped(Bytes(stateLayout::size, 'P'))), -1);
    EXPECT_EQ(CheckState(path.c_str()), -1);
    Bytes longTail = stream;
    longTail.resize(stream.size() + (2 << 20) + 1, 0x5a);
    EXPECT_EQ(checkAndLoad(gzipped(longTail)), -1) << "more than 2 MiB follow the last piece";

    EXPECT_EQ(checkAndLoad(std::span(file).first(file.size() - 4)), -1) << "the trailer is cut";
    Bytes wrongChecksum = file;
    wrongChecksum[file.size() - 8] ^= 1;
    EXPECT_EQ(checkAndLoad(wrongChecksum), -1) << "the checksum is wrong";

    EXPECT_EQ(checkAndLoad(file), 0);
    EXPECT_EQ(psxMemRead32(0x80100000), 0x11111111u);
}

TEST_F(StateFile, AKernelRecordThatWouldNeedPuttingRightIsRefused) {
    using namespace bios;
    kernel.CurThread = 3;
    ASSERT_EQ(SaveState(path.c_str()), 0);
    const Bytes stream = inflated();

    // The kernel's record lies in the ROM: a signature, the interrupted code, then the records.
    constexpr std::size_t record = stateLayout::rom + 0x40000;
    constexpr std::size_t games = record + 4 + sizeof(InterruptedCode);
    constexpr std::size_t cardRecords = games + sizeof(GameRecords);
    EXPECT_EQ(loadUnaligned<u32>(&stream[record]), 0x31454c48u); // "HLE1"
    const std::vector<std::pair<std::size_t, u32>> damages[] = {
        {{record, 0x32454c48}}, // "HLE2"
        {{games + offsetof(GameRecords, CurThread), 8}},
        {{games + offsetof(GameRecords, heap_addr), 0x80010000},
         {games + offsetof(GameRecords, heapEnd), 0x80300000}},
        {{cardRecords + offsetof(CardRecords, nfile), 0}},
        {{cardRecords + offsetof(CardRecords, ffile) + 60, 0x41414141}},
    };
    for (const auto& words : damages) {
        Bytes damaged = stream;
        for (const auto& [offset, word] : words)
            storeUnaligned(&damaged[offset], word);
        EXPECT_EQ(checkAndLoad(gzipped(damaged)), -1) << words.front().first - record;
    }

    // A file from a system that keeps no records there starts the kernel's afresh.
    Bytes none = stream;
    std::fill_n(&none[record],
                sizeof(u32) + sizeof(InterruptedCode) + sizeof(GameRecords) + sizeof(CardRecords),
                u8{0});
    kernel.CurThread = 5;
    EXPECT_EQ(checkAndLoad(gzipped(none)), 0);
    EXPECT_EQ(kernel.CurThread, 0u);
    EXPECT_EQ(checkAndLoad(gzipped(stream)), 0);
    EXPECT_EQ(kernel.CurThread, 3u);
}

TEST_F(StateFile, ASaveThatFailsOrIsKilledLeavesTheEarlierFileWhole) {
    ASSERT_EQ(SaveState(path.c_str()), 0);
    const Bytes earlier = readFile(path);
    psxMemWrite32(0x80100000, 1);

    const auto fullDisk = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        limitFileSize();
    };
    EXPECT_EQ(saveWhile(fullDisk), 0);
    EXPECT_EQ(readFile(path), earlier);
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);

    // A disk that is full only for the stream's last bytes, which closing it writes.
    const std::string whole = folder / "whole.svs";
    ASSERT_EQ(SaveState(whole.c_str()), 0);
    static rlim_t allButOne;
    allButOne = readFile(whole).size() - 1;
    const auto fullAtTheEnd = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {allButOne, allButOne};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    EXPECT_EQ(saveWhile(fullAtTheEnd), 0);
    EXPECT_EQ(readFile(path), earlier);

    // A disk that is full for one write and has room again when the stream is closed: zlib drops
    // every byte after the failed write, and the close alone would not say so. RAM that does not
    // compress makes the stream write long before it is closed.
    const auto fullForAMoment = [] {
        std::mt19937 noise(7);
        std::generate(psxM, psxM + ramSize, [&] { return static_cast<u8>(noise()); });
        std::signal(SIGXFSZ, [](int) {
            const rlimit room = {RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &room);
        });
        const rlimit limit = {1000, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    EXPECT_EQ(saveWhile(fullForAMoment), 0);
    EXPECT_EQ(readFile(path), earlier);

    // The draft opens, but the stream finds no descriptor of its own.
    const auto noDescriptorLeft = [] {
        const int lowestFree = dup(0);
        close(lowestFree);
        const rlimit limit = {rlim_t(lowestFree) + 1, rlim_t(lowestFree) + 1};
        setrlimit(RLIMIT_NOFILE, &limit);
    };
    EXPECT_EQ(saveWhile(noDescriptorLeft), 0);
    EXPECT_EQ(readFile(path), earlier);

    chmod(folder.path().c_str(), 0555);
    const auto readOnlyFolder = [] { std::ignore = setuid(65534); }; // Root may write anywhere.
    EXPECT_EQ(saveWhile(readOnlyFolder), 0);
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(readFile(path), earlier);

    const auto killedHalfWay = [] {
        std::signal(SIGXFSZ, [](int) { raise(SIGKILL); });
        limitFileSize();
    };
    EXPECT_TRUE(WIFSIGNALED(saveWhile(killedHalfWay)));
    EXPECT_EQ(readFile(path), earlier);
    EXPECT_EQ(SaveState(path.c_str()), 0);
}
