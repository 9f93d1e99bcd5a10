/*
 * Checks reading sectors from a disc image, raw or compressed, through the CDR_ functions. The
 * fixture makes 20 random sectors, a test inserts them in some form, and a read is judged by its
 * return value and the 2340 bytes at CDR_getBuffer. Successive reads share that buffer, so a known
 * sector is loaded before zeros are expected.
 */
#include "cdrom/cdrom_test.h"
#include "cdrom/disc_image.h"
#include "common/config.h"
#include "platform/messages.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DiscImage : public CdromTest {
protected:
    const Bytes image = randomBytes(20 * 2352, 1);

    // A raw sector has 2352 bytes. The buffer starts behind its 12 sync bytes, which leaves 2340.
    static Bytes current() { return {CDR_getBuffer(), CDR_getBuffer() + 2340}; }

    // Positions are plain binary here, not BCD, and 0:02:00 is the image's first sector.
    void expectSector(u8 sector) const {
        EXPECT_EQ(CDR_readTrack({0, 2, sector}), 0);
        EXPECT_EQ(current(), slice(image, sector * 2352 + 12, 2340));
    }

    // Twice, since a failure must not be remembered as a sector.
    void expectUnreadable(DiscPosition position) const {
        // Sector 19 fills the buffer first, so the zeros expected below cannot be left over.
        expectSector(19);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(CDR_readTrack(position), -1);
            EXPECT_EQ(current(), Bytes(2340));
        }
        expectSector(19);
    }

    // Gives sector 0 another stream.
    static void replaceFirst(CompressedImage& compressed, const Bytes& stream) {
        // The stream goes to the end, so the offsets in the other entries stay right.
        storeUnaligned(&compressed.index[0], static_cast<u32>(compressed.streams.size()));
        storeUnaligned(&compressed.index[4], static_cast<u16>(stream.size()));
        compressed.streams.insert(compressed.streams.end(), stream.begin(), stream.end());
    }
};

TEST_F(DiscImage, TheSuffixInAnyCaseTellsTheKind) {
    // An entry size of 0 stands for a raw image.
    const std::pair<const char*, u32> cases[] = {
        {"a.bin", 0}, {"z", 0}, {"a.qv", 0}, {"b.Z", 6}, {"c.QVK", 10}};
    for (const auto& [name, entrySize] : cases) {
        SCOPED_TRACE(name);
        if (entrySize != 0)
            insert(compressImage(image, entrySize), name);
        else
            insert(image, name);
        expectSector(16);
        expectSector(0);
        // With 75 frames to a second, 0:01:74 comes just before the first sector, and 0:02:20 just
        // after the last of 20.
        for (const DiscPosition outside : {DiscPosition{0, 1, 74}, {0, 2, 20}, {255, 255, 255}})
            expectUnreadable(outside);
    }
}

TEST_F(DiscImage, HasOneTrackFromTwoSecondsOnAndAClosedLid) {
    u8 tracks[2] = {};
    EXPECT_EQ(CDR_getTN(tracks), 0);
    EXPECT_EQ(Bytes(tracks, tracks + 2), (Bytes{1, 1}));
    for (const u8 track : {0, 1, 99}) {
        u8 start[3] = {9, 9, 9};
        EXPECT_EQ(CDR_getTD(track, start), 0);
        EXPECT_EQ(Bytes(start, start + 3), (Bytes{0, 2, 0}));
    }
    // The sevens show which fields are written: just the middle one changes.
    CdrStat status = {7, 7, 7};
    EXPECT_EQ(CDR_getStatus(&status), 0);
    EXPECT_EQ(std::tuple(status.kind, status.status, status.unused), std::tuple(7, 0, 7));
}

TEST_F(DiscImage, KeepsOneSectorUntilItIsOpenedAgain) {
    insert(image);
    expectSector(16);
    writeFile(packfile, Bytes(image.size(), 0x55));
    expectSector(16);

    // The open image stays in use despite the new name, as the 0x55 bytes read below show. Opening
    // again merely drops the buffered sector.
    packfile = "another";
    EXPECT_EQ(CDR_open(), 0);
    EXPECT_EQ(current(), Bytes(2340));
    EXPECT_EQ(CDR_readTrack({0, 2, 0}), 0);
    EXPECT_EQ(current(), Bytes(2340, 0x55));

    EXPECT_EQ(CDR_close(), 0);
    EXPECT_EQ(CDR_readTrack({0, 2, 0}), -1);
    EXPECT_EQ(CDR_close(), 0);
}

TEST_F(DiscImage, ASectorThatIsCutShortIsUnreadable) {
    Bytes longer = image;
    // Sector 20 gets 2351 bytes, one too few.
    longer.resize(21 * 2352 - 1, 0xff);
    insert(longer);
    expectUnreadable({0, 2, 20});
}

TEST_F(DiscImage, BadIndexEntriesAreUnreadable) {
    CompressedImage compressed = compressImage(image, 6);
    compressed.streams.pop_back(); // Of sector 0.
    storeUnaligned(&compressed.index[1 * 6], 0xffffffff);
    storeUnaligned(&compressed.index[15 * 6 + 4], u16{2609});
    // 125 bytes hold entries 0 to 19 and five of the six bytes of entry 20.
    compressed.index.resize(21 * 6 - 1);
    insert(compressed, "disc.z");
    for (const u8 sector : {0, 1, 15, 20})
        expectUnreadable({0, 2, sector});

    insert(CompressedImage{}, "empty.qvk");
    EXPECT_EQ(CDR_readTrack({0, 2, 0}), -1);
}

TEST_F(DiscImage, AStreamThatInflatesShortIsFilledWithZeros) {
    CompressedImage compressed = compressImage(image, 6);
    replaceFirst(compressed, deflated(Bytes(112, 0x77)));
    insert(compressed, "disc.z");
    expectSector(1);
    EXPECT_EQ(CDR_readTrack({0, 2, 0}), 0);
    // Of the 112 inflated bytes, 12 fall into the sync area and 100 reach the buffer.
    Bytes expected(100, 0x77);
    expected.resize(2340);
    EXPECT_EQ(current(), expected);
}

TEST_F(DiscImage, AStreamThatDoesNotInflateEndsTheProgram) {
    const auto read = [] {
        // EXPECT_EXIT matches standard error, so the child's standard output is sent there.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        CDR_readTrack({0, 2, 0});
    };
    // zlib's -3 is a data error and -5 a full output buffer: 2353 bytes are one more than a
    // sector.
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes(50, 0xff), "uncompress error -3 !\n"},
        {deflated(Bytes(2353)), "uncompress error -5 !\n"},
    };
    for (const auto& [stream, message] : cases) {
        CompressedImage compressed = compressImage(image, 6);
        replaceFirst(compressed, stream);
        insert(compressed, "disc.z");
        EXPECT_EXIT(read(), testing::ExitedWithCode(1), message);
    }
}

TEST_F(DiscImage, OpeningFailsSilentlyWithoutAnIndexAndAloudWithoutAnImage) {
    const std::string path = folder / "disc.z";
    const std::string index = path + ".table";
    const u32 start = scripted.now;
    packfile = nullptr;
    EXPECT_EQ(CDR_open(), -1);
    packfile = path.c_str();
    EXPECT_EQ(CDR_open(), -1);
    mkdir(index.c_str(), 0700);
    EXPECT_EQ(CDR_open(), -1);
    EXPECT_EQ(scripted.now, start);

    rmdir(index.c_str());
    // With an index of one entry in place, the missing image itself is what gets reported.
    writeFile(index, Bytes(6));
    EXPECT_EQ(CDR_open(), -1);
    EXPECT_EQ(__sysmsg, "Error loading " + path + "\n");
    EXPECT_EQ(scripted.now, start + 1000);
}

} // namespace
