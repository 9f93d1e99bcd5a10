/*
 * Builds disc images, inserts them and boots from them, then looks at what reached the registers
 * and RAM. CheckCdrom reads the label and sets the region, LoadCdrom follows the boot line of
 * SYSTEM.CNF to an executable, copies its text and sets pc, LoadCdromFile loads a named file
 * without starting it, and Load takes a program from the host. The tests on each core go on to run
 * the loaded code, while the others stop at the loaded state. Damaged images come from cutting a
 * good one short or patching bytes at fixed offsets.
 */
#include "cdrom/cdrom_test.h"
#include "common/config.h"

#include <filesystem>

namespace {

using namespace mips;

constexpr u32 text = 0x80020000;

// The size is given because a label of 11 characters, such as SLUS_999.99, fills the array and
// leaves no room for a terminator.
std::string label() {
    return {CdromLabel, sizeof CdromLabel};
}

// So many, with names so long, that a directory takes more than two sectors.
std::vector<DiscFile> manyFiles(const std::string& directory) {
    std::vector<DiscFile> files;
    for (int i = 1000; i < 1120; ++i)
        files.push_back({directory + "FILE" + std::to_string(i) + ".DAT", {1}});
    return files;
}

class DiscBoot : public CdromTest {
protected:
    // Of three sectors, each of which begins with its number from 1.
    static Bytes program(ExecRecord exec) {
        std::vector<u32> words(3 * 512, 0xcccccccc);
        for (u32 sector = 0; sector < 3; ++sector)
            words[512 * sector] = sector + 1;
        return makeExecutable(words, exec);
    }

    // With size 0 makeExecutable puts in the length of the words, 3 * 2048; another value is kept
    // as it is, even where the file does not hold that much.
    static Bytes program(u32 address = text, u32 size = 0) {
        ExecRecord exec = {};
        exec.pc0 = exec.t_addr = address;
        exec.t_size = size;
        return program(exec);
    }
};

class BootOnEachCore : public EachCoreTest {};
RUN_ON_EACH_CORE(BootOnEachCore);

TEST_P(BootOnEachCore, RunsAProgramFromAVolumeMadeByGenisoimage) {
    // Beside the boot file a directory whose name begins its own, and one as long as DATA
    // before DATA: the volume lists each before the record that the search is after.
    std::filesystem::create_directories(folder / "root/DATA/SLES_012");
    std::filesystem::create_directories(folder / "root/CODE");
    for (const char* directory : {"root/", "root/DATA/"}) {
        for (const DiscFile& file : manyFiles(directory))
            writeFile(folder / file.path, file.contents);
    }
    writeFile(folder / "root/SYSTEM.CNF", bytesOf("BOOT = cdrom:\\DATA\\SLES_012.34;1\r\nTCB = 4"));
    // The jump at text + 4 goes to itself, so the program stays there with 77 in v0 until the
    // frame is over.
    writeFile(folder / "root/DATA/SLES_012.34",
              makeExecutable({addiu(reg::v0, reg::zero, 77), j(text + 4), nop}, text));
    const std::string master =
        "cd " + folder.path() + " && genisoimage -quiet -V A_LONG_VOLUME_NAME -o volume root";
    ASSERT_EQ(std::system(master.c_str()), 0);
    const InsertedDisc disc(folder / "disc.bin", makeRawImage(readFile(folder / "volume")));

    EXPECT_EQ(CheckCdrom(), 0);
    EXPECT_EQ(label(), "A_LONG_VOLU");
    EXPECT_EQ(Config.pal, 1);
    ASSERT_EQ(LoadCdrom(), 0);
    runFrames(1);
    EXPECT_EQ(gpr(reg::v0), 77u);
}

TEST_P(BootOnEachCore, ASecondProgramAtTheSameAddressRunsItsOwnCode) {
    const auto giving = [](s16 result) {
        return makeExecutable({addiu(reg::v0, reg::zero, result), j(text + 4), nop}, text);
    };
    const InsertedDisc disc(folder / "disc.bin", makeBootDisc(giving(1), {{"TWO", giving(2)}}));
    writeFile(folder / "three", giving(3));
    const auto result = [] {
        psxRegs->pc = text;
        runFrames(1);
        return gpr(reg::v0);
    };
    EXE_HEADER header;
    EXPECT_EQ(LoadCdrom(), 0);
    EXPECT_EQ(result(), 1u);
    EXPECT_EQ(LoadCdromFile("cdrom:\\TWO;1", &header), 0);
    EXPECT_EQ(result(), 2u);
    // Load answers 1 for success and 0 for failure, where LoadCdrom and LoadCdromFile answer 0 and
    // -1.
    EXPECT_EQ(Load((folder / "three").c_str()), 1);
    EXPECT_EQ(result(), 3u);
    EXPECT_EQ(LoadCdrom(), 0);
    EXPECT_EQ(result(), 1u);
}

TEST_F(DiscBoot, FollowsTheBootLineAndTakesTheRegionFromIt) {
    // A value that CheckCdrom does not set, so that a region left alone can be told from 0.
    constexpr int untouched = 7;
    const struct {
        // The name may be shortened or in lower case: sces_000 finds SCES_000.01, though its
        // region becomes 0 and not 1. A version of ;12 does not match ;1, and BOOT has to be in
        // capitals at the very start.
        std::string config;
        u32 pc; // 0 where the boot fails.
        int pal;
    } cases[] = {
        {"BOOT = cdrom:\\SLUS_005.94;1\r\nSTACK = ES", 0x80021000, 0},
        {"BOOT=cdrom:\\SCES_000.01;1", 0x80022000, 1},
        {"BOOT \t=\n cdrom:SCES_000.01;1 x", 0x80022000, 1},
        {"BOOT = cdrom:\\sces_000", 0x80022000, 0},
        {"BOOT = cdrom:\\data\\in\\MAIN.EXE;1", 0x80023000, 0},
        {"", 0x80024000, 0}, // No such file at all.
        {"BOOT = cdrom:\\DATA", 0, untouched},
        {"BOOT = cdrom:\\DATAX\\IN\\MAIN.EXE;1", 0, untouched},
        {"BOOT = cdrom:\\SLUS_005.94;12", 0, untouched},
        {"BOOT = cdrom:\\", 0, untouched},
        {"boot = cdrom:\\SLUS_005.94;1", 0, untouched},
        {"TCB = 4\nBOOT = cdrom:\\SLUS_005.94;1", 0, untouched},
        {"BOOT = cdrom:\\" + std::string(3000, 'S'), 0, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config.substr(0, 50));
        std::vector<DiscFile> files = {{"SLUS_005.94", program(0x80021000)},
                                       {"SCES_000.01", program(0x80022000)},
                                       {"DATA\\IN\\MAIN.EXE", program(0x80023000)},
                                       {"PSX.EXE", program(0x80024000)}};
        if (!c.config.empty())
            files.push_back({"SYSTEM.CNF", bytesOf(c.config)});
        insert(makeDisc(files));
        Config.pal = untouched;
        psxRegs->pc = 0;
        EXPECT_EQ(CheckCdrom(), 0);
        EXPECT_EQ(Config.pal, c.pal);
        EXPECT_EQ(LoadCdrom(), c.pc ? 0 : -1);
        EXPECT_EQ(psxRegs->pc, c.pc);
    }
}

TEST_F(DiscBoot, LeavesTheRegionAndTheBootToOthersWhenTold) {
    insert(makeBootDisc(program()));
    Config.regionAuto = Config.hleBios = 0;
    Config.pal = 1;
    // With hleBios off, LoadCdrom copies nothing and sets pc to ra, as a return from a call would.
    gpr(reg::ra) = 0xbfc01234;
    EXPECT_EQ(CheckCdrom(), 0);
    EXPECT_EQ(LoadCdrom(), 0);
    EXPECT_EQ(Config.pal, 1);
    EXPECT_EQ(psxRegs->pc, 0xbfc01234);
    EXPECT_EQ(peekGuest<u32>(text), 0u);
}

TEST_F(DiscBoot, CopiesWholeSectorsAndSetsTheRegisters) {
    ExecRecord exec = {};
    exec.pc0 = text + 8;
    exec.gp0 = 0x80055555;
    exec.t_addr = text;
    // One byte over a sector, so two whole ones are copied, 4096 bytes, and the word after them
    // stays 0.
    exec.t_size = 2049;
    for (const u32 stack : {0u, 0x801f0000u}) {
        exec.s_addr = stack;
        const Bytes file = program(exec);
        insert(makeBootDisc(file));
        cleared.clear();
        ASSERT_EQ(LoadCdrom(), 0);
        EXPECT_EQ(psxRegs->pc, text + 8);
        EXPECT_EQ(gpr(28), 0x80055555); // gp
        EXPECT_EQ(gpr(reg::sp), stack ? stack : 0x801fff00);
        EXPECT_EQ(guestBytes(text, 4096), slice(file, 2048, 4096));
        EXPECT_EQ(peekGuest<u32>(text + 4096), 0u);
        EXPECT_EQ(cleared, (decltype(cleared){{text, 512}, {text + 2048, 512}}));
    }
}

TEST_F(DiscBoot, LoadsATextAsLargeAsRam) {
    ExecRecord exec = {};
    exec.pc0 = exec.t_addr = 0x80000000;
    exec.t_size = 0x200000;
    std::vector<u32> words(exec.t_size / 4);
    for (u32 sector = 0; sector < 1024; ++sector)
        words[512 * sector] = sector + 1;
    insert(makeBootDisc(makeExecutable(words, exec)));
    ASSERT_EQ(LoadCdrom(), 0);
    EXPECT_EQ(psxRegs->pc, 0x80000000);
    EXPECT_EQ(peekGuest<u32>(0x80000000), 1u);
    // The last sector goes to 0x80000000 + 1023 * 2048 and ends with the last byte of RAM.
    EXPECT_EQ(peekGuest<u32>(0x801ff800), 1024u);
}

TEST_F(DiscBoot, LoadsAFileForTheGuestWithoutStartingIt) {
    insert(makeDisc({{"A\\B.EXE", program()}}));
    EXE_HEADER header = {};
    // Each name lacks something: the device, the backslash after it, the directory or the path. A
    // boot line may leave that backslash out, but here it is needed.
    for (const char* name : {"A\\B.EXE;1", "cdrom:A\\B.EXE;1", "cdrom:\\B.EXE;1", "cdrom:\\", ""})
        EXPECT_EQ(LoadCdromFile(name, &header), -1) << name;
    EXPECT_EQ(LoadCdromFile("cdrom:\\A\\B.EXE;1 argument", &header), 0);
    EXPECT_EQ(header.exec.t_size, 3u * 2048);
    EXPECT_EQ(peekGuest<u32>(text + 4096), 3u);
    EXPECT_EQ(psxRegs->pc, resetVector);
}

TEST_F(DiscBoot, WritesNothingOutsideRam) {
    for (const u32 address : {0x1f000000u, 0x1f800800u, 0xbfc00000u, 0x40000000u}) {
        const Bytes before = guestBytes(address, 3 * 2048);
        insert(makeBootDisc(program(address)));
        EXPECT_EQ(LoadCdrom(), 0);
        EXPECT_EQ(guestBytes(address, 3 * 2048), before) << std::hex << address;
    }

    insert(makeBootDisc(program(0x807fff01)));
    EXPECT_EQ(LoadCdrom(), 0);
    // RAM repeats every 2 MB, so 0x807fff01 is 0x801fff01. The 255 bytes from there to the end of
    // RAM are written and the rest is cut off; the clearing covers whole words, 256 / 4 = 64 of
    // them from 0x807fff00.
    EXPECT_EQ(guestBytes(0x801fff00, 2), (Bytes{0, 1}));
    EXPECT_EQ(cleared, (decltype(cleared){{0x807fff00, 64}}));

    insert(makeBootDisc(program(text, 0xffffffff)));
    EXPECT_EQ(LoadCdrom(), -1);
    EXPECT_EQ(peekGuest<u32>(text), 0u);
}

TEST_F(DiscBoot, FailsOnWhatTheImageDoesNotHold) {
    insert(makeBootDisc(program(text, 0x10000)));
    EXPECT_EQ(LoadCdrom(), -1);

    const Bytes image = makeBootDisc(program());
    // No sectors at all, then the volume descriptor in sector 16 a byte short, then the root
    // directory, which is the last sector, a byte short.
    for (const std::size_t size : {std::size_t{0}, std::size_t{17 * 2352 - 1}, image.size() - 1}) {
        insert(slice(image, 0, size));
        EXPECT_EQ(CheckCdrom(), -1) << size;
        EXPECT_EQ(LoadCdrom(), -1) << size;
    }

    // An extent so far out that its minute would wrap round to SYSTEM.CNF's.
    Bytes wrapping = image;
    // The extent lies 2 bytes into the first record, after the raw sector's 24 header bytes. A
    // minute is 4500 sectors, so adding 256 minutes leaves a one-byte minute where it was.
    storeUnaligned(&wrapping[image.size() - 2352 + 24 + 2], 256 * 4500 + firstFileSector);
    insert(wrapping);
    EXPECT_EQ(CheckCdrom(), -1);
    EXPECT_EQ(LoadCdrom(), -1);
}

TEST_F(DiscBoot, SearchesADirectoryToItsRecordedSizeAndWithinReason) {
    // Sector 16 is the volume descriptor, 24 the raw sector's header, 156 the place of the root
    // directory's record, and 10 that record's size field.
    constexpr std::size_t rootSize = 16 * 2352 + 24 + 156 + 10;
    Bytes image = makeBootDisc(program(), manyFiles(""));
    insert(image);
    EXPECT_EQ(LoadCdrom(), 0);

    storeUnaligned(&image[rootSize], 4096);
    insert(image);
    EXPECT_EQ(LoadCdrom(), -1);

    // The search gives up before it runs off the image, which would be an error.
    image = makeDisc({});
    image.resize(1100 * 2352);
    storeUnaligned(&image[rootSize], 0xffffffff);
    insert(image);
    EXPECT_EQ(CheckCdrom(), 0);
}

TEST_F(DiscBoot, FindsNothingInDirectoriesOfNoise) {
    Bytes image = makeBootDisc(program());
    for (u32 seed = 1; seed < 200; ++seed) {
        // Records of one length, with noise inside, reach the sector's end in every way.
        Bytes records = randomBytes(2048, seed);
        const u32 length = 33 + seed;
        for (u32 at = 0; at < 2048; at += length) {
            records[at] = static_cast<u8>(length);
            // Byte 32 is the length of the name. In a record that fits the sector it is held to at
            // most seed, the room left after the 33 fixed bytes; a record cut off by the sector's
            // end keeps its noise there.
            if (at + 32 < 2048 && at + length <= 2048)
                records[at + 32] %= seed + 1;
        }
        std::ranges::copy(records, image.end() - 2352 + 24);
        insert(image);
        ASSERT_EQ(LoadCdrom(), -1);
    }
}

TEST_F(DiscBoot, LoadsOnlyWholeExecutablesFromTheHost) {
    const std::string path = folder / "program";
    EXPECT_EQ(Load(path.c_str()), 0);
    const Bytes file = program();
    // In turn: no executable header, too short for one, a byte short of its text, a text that runs
    // 2048 bytes past RAM, and one aimed at the scratchpad. A boot from disc differs: it succeeds
    // and cuts the text off at the end of RAM.
    for (const Bytes& bad : {Bytes(8192), slice(file, 0, 100), slice(file, 0, file.size() - 1),
                             program(0x801ff000), program(0x1f800000)}) {
        writeFile(path, bad);
        EXPECT_EQ(Load(path.c_str()), 0);
        EXPECT_EQ(psxRegs->pc, resetVector);
    }
    writeFile(path, file);
    EXPECT_EQ(Load(path.c_str()), 1);
    EXPECT_EQ(psxRegs->pc, text);
    EXPECT_EQ(guestBytes(text, 6144), slice(file, 2048, 6144));
    EXPECT_EQ(label(), "SLUS_999.99");

    // Its id stands in for a blank label.
    insert(makeDisc({}, ""));
    EXPECT_EQ(CheckCdrom(), 0);
    EXPECT_STREQ(CdromLabel, "SLUS99999");
}

} // namespace

namespace {

TEST(DiscPositions, CountFromTwoSecondsIntoTheDisc) {
    // Sector 0 is at 00:02:00, which is 150 sectors in at 75 to the second. So sector 4350 is at
    // 4350 + 150 = 4500, exactly one minute.
    const std::pair<u32, DiscPosition> cases[] = {
        {0, {0, 2, 0}},      {16, {0, 2, 16}},  {74, {0, 2, 74}},     {75, {0, 3, 0}},
        {4349, {0, 59, 74}}, {4350, {1, 0, 0}}, {333000, {74, 2, 0}},
    };
    for (const auto& [sector, position] : cases) {
        u8 number[4];
        storeUnaligned(number, sector);
        DiscPosition converted = {};
        mmssdd(number, &converted);
        EXPECT_EQ(converted, position) << sector;
    }
}

} // namespace
