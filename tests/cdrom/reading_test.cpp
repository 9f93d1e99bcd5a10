/*
 * Works the CD-ROM drive through its ports, interrupts and DMA channel 3, and checks which sector
 * bytes come out and when. A read takes the mode, the position and then the read command. Each
 * sector then announces itself with an interrupt, which must be acknowledged, and its data must be
 * requested before port or DMA can fetch them. Both fetch from one shared position in the sector.
 * Positions sent to the drive are BCD, and the image in memory must be complete before insert.
 */
#include "cdrom/cdrom_test.h"
#include "cdrom/controller.h"
#include "cdrom/disc_image.h"
#include "common/config.h"
#include "spu/spu.h"

namespace {

constexpr u32 buffer = 0x80100000;

class Reading : public DriveTest {
protected:
    // Enough to reach past 0:02:74, so that a read can cross into the next second.
    static constexpr u32 sectors = 78;
    const Bytes data = randomBytes(sectors * 2048, 1);
    Bytes image = makeRawImage(data);

    Bytes dataOf(u32 sector) const { return slice(data, sector * 2048, 2048); }

    void setSubheader(u32 sector, const Bytes& subheader) {
        // In a raw sector the subheader follows 12 sync bytes and 4 header bytes.
        std::ranges::copy(subheader, &image[sector * 2352 + 16]);
    }

    static void startRead(const Bytes& position, u8 mode = 0) {
        command(CdlSetmode, {mode});
        command(CdlSetloc, position);
        command(CdlReadN);
    }

    static void awaitSector(u32 cycles = sectorTime) {
        // A sector's reply is of kind 1. After it, index 0 and bit 7 on port 3 request the data,
        // and without that request port and DMA give zeros.
        EXPECT_EQ(replyAfter(cycles), (Bytes{1, 0x22}));
        out(0, 0);
        out(3, 0x80);
    }

    static Bytes byDma(u32 words, u32 chcr = 0x11000000) {
        startDma(3, buffer, 0x10000 | words, chcr);
        EXPECT_TRUE(takeDmaInterrupt(3));
        return guestBytes(buffer, 4 * words);
    }

    static Bytes byPort(std::size_t size) {
        Bytes bytes(size);
        std::ranges::generate(bytes, [] { return in(2); });
        return bytes;
    }
};

TEST_F(Reading, DeliversSectorsFromEveryKindOfImage) {
    setSubheader(75, {1, 2, 8, 4}); // Not the copy of the subheader that follows it.
    const auto read = [&] {
        // This is sector 73, so the third one, 75, lies at 0:03:00.
        startRead({0x00, 0x02, 0x73});
        EXPECT_FALSE(in(0) & 0x40);
        awaitSector();
        EXPECT_TRUE(in(0) & 0x40);
        out(0, 1);
        out(1, CdlGetlocL); // Taken for no command, but it ends the sector's flag all the same.
        EXPECT_FALSE(in(0) & 0x40);
        // The flag is off by now, but the port still delivers the whole sector.
        EXPECT_EQ(byPort(2048), dataOf(73));
        awaitSector();
        EXPECT_EQ(byDma(512), dataOf(74));
        EXPECT_EQ(cleared.back(), std::pair(buffer, 512u));
        awaitSector();
        EXPECT_EQ(byPort(4), slice(dataOf(75), 0, 4));
        out(3, 0x80); // A second request does not rewind.
        EXPECT_EQ(byDma(511, 0x11400100), slice(dataOf(75), 4, 2044));
        // The header's position and mode come first, then the subheader set above.
        EXPECT_EQ(command(CdlGetlocL), (Bytes{3, 0x00, 0x03, 0x00, 2, 1, 2, 8, 4}));
        EXPECT_FALSE(in(0) & 0x40);
        // Until a new read's first sector a request changes nothing: the port reads on, past the
        // data into the sector's error codes.
        send(CdlReadN);
        out(3, 0x80);
        EXPECT_EQ(byPort(4), Bytes(4));
    };
    insert(image);
    read();
    insert(compressImage(image, 6), "disc.z");
    read();
    insert(compressImage(image, 10), "disc.qvk");
    read();
}

TEST_F(Reading, GivesWholeSectorsAtDoubleSpeedAndZerosPastTheirEnd) {
    image[6 * 2352 - 1] = 0x5a; // The sector's last byte, which its error codes would hold.
    insert(image);
    // 0x80 is double speed, and 0x20 asks for whole sectors of 2340 bytes.
    startRead({0x00, 0x02, 0x05}, 0xa0);
    awaitSector(sectorTime / 2);
    Bytes expected = slice(image, 5 * 2352 + 12, 2340);
    expected.resize(4000);
    // With 0xff in place beforehand, the zeros past the sector's end must come from the DMA
    // itself.
    std::ranges::fill(guestWritable<u8>(buffer, 4000), 0xff);
    EXPECT_EQ(byDma(1000), expected);
    EXPECT_EQ(byPort(40000), Bytes(40000));
}

TEST_F(Reading, WaitsForTheAcknowledgeAndLosesNoSector) {
    insert(image);
    startRead({0x00, 0x02, 0x00});
    // The first sector's reply stays unacknowledged, so the drive holds sector 1 back all this
    // time.
    for (int i = 0; i < 4; ++i)
        pass(sectorTime);
    // The next sector comes a whole sector's time after the late acknowledge.
    pass(sectorTime / 2);
    takeReply();
    EXPECT_EQ(byPort(4), Bytes(4)); // Nothing has been requested.
    EXPECT_EQ(byDma(1), Bytes(4));
    awaitSector();
    EXPECT_EQ(byDma(512), dataOf(1));

    // Late as well, but leaving the sector's reply unread: the waiting sector keeps its time.
    // Time passes in steps that end where events fall due, so that each runs on time.
    pass(sectorTime);
    pass(sectorTime / 2);
    // Acknowledges by hand, since takeReply would read the reply: 7 goes to port 3 under index 1,
    // then the request in I_STAT is dropped.
    out(0, 1);
    out(3, 7);
    I_STAT() &= ~cdromIrq;
    // This is sector 3, half a sector's time after the acknowledge and two whole ones after sector
    // 1.
    EXPECT_EQ(replyAfter(sectorTime / 2), (Bytes{1, 0x22}));

    // And so it does when the acknowledge is of a command's reply.
    send(CdlNop);
    pass(0x800);
    pass(sectorTime - 0x800);
    pass(sectorTime / 2);
    EXPECT_EQ(takeReply(), (Bytes{3, 0x22}));
    awaitSector(sectorTime / 2);
    EXPECT_EQ(byDma(512), dataOf(4));
}

TEST_F(Reading, AReplyThatFallsDueWithASectorComesFirst) {
    insert(image);
    startRead({0x00, 0x02, 0x00});
    awaitSector();
    // Leaves 0x800 cycles, which is what a command's reply takes, so reply and sector fall due
    // together.
    pass(sectorTime - 0x800);
    send(CdlNop);
    EXPECT_EQ(replyAfter(0x800), (Bytes{3, 0x22}));
    // The sector is put off by a whole sector time but not skipped: it is still sector 1.
    awaitSector();
    EXPECT_EQ(byPort(2048), dataOf(1));

    // A reply that finds a sector unacknowledged tries again every 0x800 cycles. Command 0 leaves
    // nothing queued that the acknowledge would start at once.
    pass(sectorTime - 0x400);
    send(CdlSync);
    pass(0x400);
    pass(0x400);
    pass(0x100);
    EXPECT_EQ(takeReply(), (Bytes{1, 0x22}));
    // The reply's last try was 0x100 cycles ago, so 0x700 remain until the next.
    EXPECT_EQ(replyAfter(0x700), (Bytes{3, 0x22}));
}

TEST_F(Reading, CarriesIntoTheNextMinuteAndGivesZerosBeyondTheImage) {
    insert(image);
    startRead({0x00, 0x02, 0x00});
    // Reads real data first, so the zeros below cannot come from a drive that had nothing yet.
    awaitSector();
    startRead({0x00, 0x59, 0x74});
    awaitSector();
    EXPECT_EQ(byDma(512), Bytes(2048));
    // The position has moved on from 0:59:74, with a carry from frames to seconds and on to
    // minutes.
    EXPECT_EQ(slice(command(CdlGetlocP), 6, 3), (Bytes{0x01, 0x00, 0x00}));
}

TEST_F(Reading, PausesForGoodAtTheEndOfAFile) {
    // 0x80 marks the end of a file and 0x08 a data sector.
    setSubheader(1, {0, 0, 0x88});
    insert(image);
    startRead({0x00, 0x02, 0x01}, 0x1d); // Every mode bit that plays no part in reading data.
    awaitSector();
    awaitSector();

    // Besides double speed this sets 0x02, the bit that makes the drive pause at the end of a
    // file.
    startRead({0x00, 0x02, 0x01}, 0x82);
    awaitSector(sectorTime / 2);
    EXPECT_EQ(byDma(512), dataOf(1));
    EXPECT_EQ(replyAfter(0x800), (Bytes{3, 0x22}));
    // The second reply's status has lost 0x20, the bit for reading.
    EXPECT_EQ(replyAfter(0x800), (Bytes{2, 0x02}));
    expectSilence();
}

TEST_F(Reading, DmaAlwaysCompletesButWritesOnlyWhereItMay) {
    insert(image);
    startRead({0x00, 0x02, 0x00});
    awaitSector();
    // This control word moves nothing, yet the interrupt still comes.
    EXPECT_EQ(byDma(4, 0x01000200), Bytes(16));

    const Bytes rom = guestBytes(0xbfc00000, 2048);
    // The last address is RAM's final word, so that transfer is cut to one word.
    for (const u32 address : {0xbfc00000u, 0x40000000u, 0x801ffffcu}) {
        startDma(3, address, 0xffff, 0x11000000);
        EXPECT_TRUE(takeDmaInterrupt(3));
    }
    EXPECT_EQ(guestBytes(0xbfc00000, 2048), rom);
    EXPECT_EQ(guestBytes(0x40000000, 2048), Bytes(2048));
    // These are the sector's first bytes, so the transfers that wrote nothing used up no data.
    EXPECT_EQ(guestBytes(0x801ffffc, 4), slice(data, 0, 4));
    EXPECT_EQ(cleared.back(), std::pair(0x801ffffcu, 1u));
}

TEST_F(Reading, DecodesOnlyTheXaSectorsThatAreAskedFor) {
    // Mode bit 0x40 turns XA on, and 0x08 makes the channel count. The file number must match even
    // without 0x08, as "other file" shows.
    const struct {
        const char* name;
        Bytes subheader;
        u8 mode, muting;
        int* off;
        bool decoded;
    } cases[] = {
        {"wanted", {3, 7, 4, 0}, 0x48, CdlDemute, nullptr, true},
        {"any channel", {3, 6, 4, 0}, 0x57, CdlDemute, nullptr, true},
        {"other channel", {3, 6, 4, 0}, 0x48, CdlDemute, nullptr, false},
        {"other file", {2, 7, 4, 0}, 0x40, CdlDemute, nullptr, false},
        {"data", {3, 7, 8, 0}, 0x48, CdlDemute, nullptr, false},
        {"mode", {3, 7, 4, 0}, 0x1f, CdlDemute, nullptr, false},
        {"muted", {3, 7, 4, 0}, 0x48, CdlMute, nullptr, false},
        {"sound off", {3, 7, 4, 0}, 0x48, CdlDemute, &iSoundMuted, false},
        {"XA off", {3, 7, 4, 0}, 0x48, CdlDemute, &Config.xaOff, false},
    };
    for (const auto& c : cases) {
        setSubheader(0, c.subheader);
        insert(image);
        // With the rate cleared, a rate found later means that the sector was decoded.
        cdr.xa = {};
        iSoundMuted = Config.xaOff = 0;
        if (c.off)
            *c.off = 1;
        command(CdlSetfilter, {3, 7});
        command(c.muting);
        startRead({0x00, 0x02, 0x00}, c.mode);
        awaitSector();
        EXPECT_EQ(cdr.xa.sampleRate, c.decoded ? 37800 : 0) << c.name;
        // The data arrive whether or not the sector was played.
        EXPECT_EQ(byDma(512), dataOf(0));
    }
}

TEST_F(Reading, TheFirstXaSectorOfAReadDecidesItsFormat) {
    setSubheader(0, {1, 1, 4, 0x08}); // No such rate.
    setSubheader(1, {1, 1, 4, 0x04});
    setSubheader(2, {1, 1, 4, 0x00});
    insert(image);
    command(CdlDemute);
    for (const auto& [frame, rate] : {std::pair<u8, s32>{0, 0}, {1, 18900}, {2, 37800}}) {
        startRead({0x00, 0x02, frame}, 0x40);
        awaitSector();
        // The second sector must not change the format: from frame 0 the rate stays 0 despite
        // sector 1, and from frame 1 it stays 18900 despite sector 2.
        awaitSector();
        EXPECT_EQ(cdr.xa.sampleRate, rate);
    }
}

TEST_F(Reading, XaAudioIsHeard) {
    // With the parameters 0, a nibble of 1 is a sample of 4096.
    setSubheader(0, {1, 1, 4, 0});
    // Audio starts at byte 24: 18 groups of 128 bytes, each led by 16 bytes of parameters.
    for (u32 i = 0; i < 18 * 128; ++i)
        image[24 + i] = i % 128 < 16 ? 0 : 0x11;
    insert(image);
    ASSERT_EQ(SPU_init() | SPU_open(), 0);
    // CD volume at one half on both sides, so 4096 is heard as 2048.
    psxMemWrite16(0x1f801db0, 0x4000);
    psxMemWrite16(0x1f801db2, 0x4000);
    command(CdlDemute);
    startRead({0x00, 0x02, 0x00}, 0x40);
    for (int i = 0; i < 4; ++i)
        awaitSector();
    SPU_close();
    ASSERT_FALSE(scripted.sound.empty());
    EXPECT_EQ(scripted.sound.back(), 2048);
}

TEST_F(Reading, GoesOnFromAStateAtTheSameByteAndWithTheRightSector) {
    insert(image);
    startRead({0x00, 0x02, 0x10}, 0x10);
    awaitSector();
    byPort(100);
    const Bytes piece = savePiece(cdrFreeze);
    ASSERT_EQ(piece.size(), 39360u);
    EXPECT_EQ(slice(piece, 7, 2340), slice(image, 10 * 2352 + 12, 2340));
    // The next sector's position is kept twice, in BCD here and in binary below.
    EXPECT_EQ(slice(piece, 2364, 3), (Bytes{0x00, 0x02, 0x11}));
    EXPECT_EQ(slice(piece, 2408, 3), (Bytes{0, 2, 11}));
    EXPECT_EQ(slice(piece, 2424, 8), (Bytes{1, 0, 0, 0, 0x10, 0, 0, 0}));
    // The 100 bytes read, plus the 12 bytes of header and subheaders before the data.
    EXPECT_EQ(slice(piece, 39356, 4), (Bytes{112, 0, 0, 0}));

    // As a boot leaves things. The position inside the record may be anything.
    cdrReset();
    // Puts a different sector into the image's buffer, so that loading cannot lean on what was
    // there.
    CDR_readTrack({0, 2, 40});
    Bytes foreign = piece;
    storeUnaligned(&foreign[2360], 0xdeadbeef);
    loadPiece(cdrFreeze, foreign);
    EXPECT_EQ(savePiece(cdrFreeze), piece);
    EXPECT_EQ(byPort(1948), slice(dataOf(10), 100, 1948));
    awaitSector();
    EXPECT_EQ(byDma(512), dataOf(11));
}

TEST_F(Reading, AStateFileSpellsOutHowTheReadStands) {
    setSubheader(0, {1, 1, 4, 0x00});
    setSubheader(1, {1, 1, 4, 0x08}); // No such rate.
    setSubheader(2, {1, 1, 4, 0x00});
    insert(image);
    command(CdlDemute);
    // The kind of read, the data request, and the XA stream's state.
    const auto reading = [&] {
        const Bytes piece = savePiece(cdrFreeze);
        // The read is 1 for ReadN and 2 for ReadS. The request is 0xff until the first sector, 0
        // on its arrival and 1 once made. The stream is 1 while its first sector is awaited, 0
        // while it runs and -1 once refused.
        return std::tuple(slice(piece, 2392, 4), piece[2390], slice(piece, 2452, 4));
    };
    startRead({0x00, 0x02, 0x00}, 0x40);
    EXPECT_EQ(reading(), std::tuple(Bytes{1, 0, 0, 0}, 0xff, Bytes{1, 0, 0, 0}));
    awaitSector();
    EXPECT_EQ(reading(), std::tuple(Bytes{1, 0, 0, 0}, 1, Bytes{0, 0, 0, 0}));

    command(CdlSetloc, {0x00, 0x02, 0x01});
    command(CdlReadS);
    EXPECT_EQ(reading(), std::tuple(Bytes{2, 0, 0, 0}, 0xff, Bytes{1, 0, 0, 0}));
    // Not awaitSector, which would make the request and turn the expected 0 into 1.
    EXPECT_EQ(replyAfter(sectorTime), (Bytes{1, 0x22}));
    EXPECT_EQ(reading(), std::tuple(Bytes{2, 0, 0, 0}, 0, Bytes(4, 0xff)));

    // Refused, the stream stays so in a state file.
    loadPiece(cdrFreeze, savePiece(cdrFreeze));
    awaitSector();
    // Sector 2 has a valid rate, but the refusal holds until a new read.
    EXPECT_EQ(cdr.xa.sampleRate, 0);
}

TEST_F(Reading, StartsAnImpossibleXaStreamFromAStateAnew) {
    setSubheader(0, {1, 1, 4, 0x01});
    setSubheader(1, {1, 1, 4, 0x04});
    insert(image);
    command(CdlDemute);
    startRead({0x00, 0x02, 0x00}, 0x40);
    awaitSector();
    const Bytes piece = savePiece(cdrFreeze);

    // The rate, the channels, the count and the history; the last is just a sample.
    for (const u32 field : {0, 8, 12, 16, 28, 32}) {
        Bytes spoilt = piece;
        // An impossible value makes the next sector count as the first, so its 18900 is taken. A
        // strange sample leaves the stream at 37800.
        storeUnaligned(&spoilt[2456 + field], 0x7fffffff);
        loadPiece(cdrFreeze, spoilt);
        awaitSector();
        EXPECT_EQ(cdr.xa.sampleRate, field == 32 ? 37800 : 18900) << field;
    }
}

TEST_F(Reading, RecoversFromAnyStateAndAnyUseOfThePorts) {
    // Even sectors are audio with their own number as format, so both good and bad formats occur.
    // Sector 3, read at the end, is not among them.
    for (u32 sector = 0; sector < sectors; sector += 2)
        setSubheader(sector, {1, 1, 4, static_cast<u8>(sector)});
    insert(image);
    std::minstd_rand random(2);
    for (u32 round = 0; round < 20; ++round) {
        loadPiece(cdrFreeze, randomBytes(39360, round + 1));
        for (int i = 0; i < 2000; ++i) {
            const u32 port = random() % 4;
            // Register indexes, acknowledges, requests and command numbers are favoured over plain
            // noise, so that more writes have an effect.
            const u8 values[] = {
                0, 1, 7, 0x80, static_cast<u8>(random() % 32), static_cast<u8>(random())};
            switch (random() % 6) {
            case 0: in(port); break;
            case 1: pass(random() % 100000); break;
            case 2: startDma(3, random() << 1, random() % 999, 0x11000000); break;
            default: out(port, values[random() % 6]);
            }
        }
        // Random writes may have masked the interrupts. This enables all five again, before the
        // reset and the read that wait for replies.
        out(0, 1);
        out(2, 0x1f);
        send(CdlReset);
        pass(0x800);
        takeReply();
        startRead({0x00, 0x02, 0x03});
        awaitSector();
        ASSERT_EQ(byDma(512), dataOf(3));
    }
}

} // namespace
