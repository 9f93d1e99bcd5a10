/*
 * Exercises the loading and saving of memory card images against real files in the fixture's
 * folder. The tests change Mcd1Data or the file, call LoadMcd or SaveMcd, and then compare the two
 * byte for byte. An fsync defined here notes which inodes were synced, and full disks, lost
 * permissions and killed child processes show what a save leaves behind when it cannot finish.
 */
#include "pad/memory_card.h"
#include "platform/messages.h"
#include "support/cards.h"
#include "support/machine_test.h"

#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The files that have been brought onto the storage device, by inode.
std::set<ino_t> syncedFiles;

ino_t inodeOf(const char* path) {
    struct stat status = {};
    stat(path, &status);
    return status.st_ino;
}

} // namespace

// Stands in for the C library's, which it calls, and notes the file.
extern "C" int fsync(int descriptor) {
    // RTLD_NEXT finds the definition after this one. A plain lookup by name could return this
    // function again and recurse without end.
    static const auto system = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat status = {};
    if (fstat(descriptor, &status) == 0)
        syncedFiles.insert(status.st_ino);
    return system(descriptor);
}

namespace {

// Permissions do not hold for the super user.
class OrdinaryUser {
public:
    // Only the effective id changes, so the real id is still there for the destructor to go back
    // to. Without the right to switch, the call fails and the user stays as it was.
    OrdinaryUser() { std::ignore = seteuid(nobody); }
    ~OrdinaryUser() { std::ignore = seteuid(getuid()); }

private:
    static constexpr uid_t nobody = 65534;
};

class CardFile : public MachineTest {
protected:
    // The pattern member is initialised before this body runs, so each test starts with card 1
    // holding the pattern in memory and can tell its bytes from a file's.
    CardFile() { std::ranges::copy(pattern, Mcd1Data.begin()); }

    static Bytes image() { return slice(Mcd1Data, 0, cardSize); }
    bool saveSector(u32 number) { return SaveMcd(path, Mcd1Data, number * 128, 128); }

    void expectFailedSave(u32 sector) {
        // Emptied first, so that a message left by an earlier failure cannot pass for this one.
        __sysmsg[0] = '\0';
        EXPECT_FALSE(saveSector(sector));
        EXPECT_EQ(__sysmsg, "Failed saving MemCard " + std::string(path) + "\n");
    }

    const char* const path = Config.mcd1Path;
    const Bytes pattern = patternBytes(cardSize);
};

} // namespace

TEST_F(CardFile, ItsSizeTellsWhereTheImageBegins) {
    const struct {
        // A size that is not one of the known ones, such as 131073, is read from byte 0 and its
        // surplus byte is left alone.
        u32 size, start;
    } cases[] = {{131072, 0}, {131136, 64}, {134976, 3904}, {131073, 0}};
    for (const auto [size, start] : cases) {
        Bytes file = patternBytes(size, size);
        writeFile(path, file);
        LoadMcd(1, Config.mcd1Path);
        EXPECT_EQ(image(), slice(file, start, cardSize)) << size;

        // The whole image is zeroed but one sector is saved, so a save that wrote more would show.
        // With a start of 64, only bytes 192 to 319 of the file may become zero.
        Mcd1Data.fill(0);
        EXPECT_TRUE(saveSector(1));
        std::fill_n(&file[start + 128], 128, 0);
        EXPECT_EQ(readFile(path), file) << size;
    }
}

TEST_F(CardFile, IsOnTheStorageDeviceWhenASaveReturns) {
    syncedFiles.clear();
    // No file exists yet, so this save creates one, and its new folder entry must be synced too.
    // The next save updates the file in place and syncs the file alone.
    EXPECT_TRUE(saveSector(2));
    EXPECT_TRUE(syncedFiles.contains(inodeOf(path)));
    EXPECT_TRUE(syncedFiles.contains(inodeOf(folder.path().c_str())));

    syncedFiles.clear();
    EXPECT_TRUE(saveSector(3));
    EXPECT_EQ(syncedFiles, std::set{inodeOf(path)});
}

TEST_F(CardFile, WhatItDoesNotHoldStaysInTheImage) {
    // Each empty path gets its own card's number. Card 2 is loaded last, so its message stays.
    const std::string cardFile = path;
    Config.mcd1Path[0] = Config.mcd2Path[0] = '\0';
    LoadMcds(Config.mcd1Path, Config.mcd2Path);
    EXPECT_EQ(image(), pattern);
    EXPECT_STREQ(Config.mcd1Path, "/mnt/sd/mcd001.mcr");
    EXPECT_STREQ(Config.mcd2Path, "/mnt/sd/mcd002.mcr");
    EXPECT_STREQ(__sysmsg, "Failed loading MemCard /mnt/sd/mcd002.mcr\n");
    std::ranges::copy(cardFile, Config.mcd1Path);
    Config.mcd1Path[cardFile.size()] = '\0';

    // A file shorter than the image replaces only the bytes it has: the first 100 become zero and
    // the pattern stays after them.
    writeFile(path, Bytes(100));
    LoadMcd(1, Config.mcd1Path);
    Bytes expected = pattern;
    std::fill_n(expected.begin(), 100, 0);
    EXPECT_EQ(image(), expected);
}

TEST_F(CardFile, IsCreatedWholeOrNotAtAll) {
    {
        const FullDisk disk(50000);
        expectFailedSave(3);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // With no file there, saving one sector writes the whole image. The single folder entry shows
    // that no draft is left over.
    EXPECT_TRUE(saveSector(3));
    EXPECT_EQ(readFile(path), pattern);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(CardFile, AFailedUpdateIsShownAndHarmsNothing) {
    const Bytes old = patternBytes(cardSize, 1);
    writeFile(path, old);
    {
        // Sector 64 begins at byte 64 * 128 = 8192, so the limit falls exactly where this update
        // would start.
        const FullDisk disk(8192);
        expectFailedSave(64);
    }

    // The folder would allow the file to be replaced.
    chmod(folder.path().c_str(), 0777);
    chmod(path, 0444);
    // Declared after the chmod calls, which need the owner's rights.
    const OrdinaryUser user;
    expectFailedSave(64);
    EXPECT_EQ(readFile(path), old);
}

TEST_F(CardFile, AReadOnlyFolderIsShown) {
    chmod(folder.path().c_str(), 0555);
    const OrdinaryUser user;
    expectFailedSave(0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(CardFile, AProcessKilledWhileCreatingItLeavesNoPartOfOne) {
    const pid_t child = fork();
    if (child == 0) {
        // The first write to the new file is the process's end.
        const FullDisk disk(0);
        std::signal(SIGXFSZ, [](int) { raise(SIGKILL); });
        saveSector(3);
        // Reached only if the save survived, and then WIFSIGNALED fails in the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(std::filesystem::exists(path));

    EXPECT_TRUE(saveSector(3));
    EXPECT_EQ(readFile(path), pattern);
}

TEST_F(CardFile, AProcessKilledWhileSavingLeavesEverySectorWhole) {
    constexpr u32 header = 64;
    const Bytes old = patternBytes(header + cardSize, 1);
    for (const u32 reported : {1, 7, 40}) {
        writeFile(path, old);
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        if (child == 0) {
            for (u32 sector = 0; sector < cardSectorCount && saveSector(sector); ++sector)
                std::ignore = write(progress[1], "", 1);
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that ends early makes read
        // return 0 instead of blocking for good.
        close(progress[1]);
        char token;
        for (u32 i = 0; i < reported; ++i)
            EXPECT_EQ(read(progress[0], &token, 1), 1);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(progress[0]);

        // New sectors, at least those that were reported as saved, and then the old ones.
        const Bytes file = readFile(path);
        ASSERT_EQ(file.size(), old.size());
        // The first byte that differs from the pattern, divided by 128 and rounded down, counts
        // the whole new sectors: a difference at byte 900 gives 7. A sector written in part would
        // then differ from the expected old one.
        const auto newBytes = std::mismatch(pattern.begin(), pattern.end(), &file[header]).first;
        const u32 saved = static_cast<u32>(newBytes - pattern.begin()) / 128;
        EXPECT_GE(saved, reported);
        Bytes expected = old;
        std::copy_n(pattern.begin(), saved * 128, &expected[header]);
        EXPECT_EQ(file, expected);
    }
}
