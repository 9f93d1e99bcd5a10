/*
 * Plays the game's side of the CD-ROM controller: commands and parameters go out through the
 * ports, cycles pass, and the replies are compared byte by byte. A call of command covers a reply
 * due after 0x800 cycles, while send with replyAfter or expectSilence serves other delays and
 * commands that stay silent. Taking a reply also acknowledges it, which a second reply or a read
 * waits for. The drive's state carries over from one command to the next, so the order within a
 * test matters. Some tests look into the saved state instead, by byte offset.
 */
#include "cdrom/cdrom_test.h"
#include "cdrom/controller.h"

namespace {

using Commands = DriveTest;

TEST_F(Commands, AnswerAndChangeTheDrivesStatus) {
    // One after the other. A reply is its interrupt's type, then its bytes.
    const struct {
        u8 number;
        // An empty second stands for a command that answers once, or for one whose second reply
        // the next step cuts off, as with the 22 that is followed by 1.
        Bytes parameters, first, second;
    } script[] = {
        {1, {}, {3, 0x00}, {}},
        {15, {}, {3, 0x02, 0, 1, 1, 0, 0}, {}},
        {8, {}, {2, 0x00}, {}},
        {0, {}, {3, 0x02}, {}},
        {13, {5, 9}, {3, 0x02}, {}},
        {14, {0xa0}, {3, 0x02}, {}},
        {15, {}, {3, 0x02, 0xa0, 5, 9, 0, 0}, {}},
        {19, {}, {3, 0x02, 1, 1}, {}},
        {3, {}, {3, 0x02}, {}},
        {20, {0x01}, {3, 0x82, 0x00, 0x02, 0x00}, {}},
        {4, {}, {2, 0x82}, {}},
        {5, {}, {2, 0x82}, {}},
        {7, {}, {2, 0x02}, {}},
        {21, {}, {3, 0x02}, {2, 0x02}},
        {22, {}, {3, 0x02}, {2, 0x02}},
        {30, {}, {3, 0x02}, {2, 0x02}},
        {6, {}, {3, 0x02}, {}},
        {1, {}, {3, 0x22}, {}}, // The seek had been done.
        {22, {}, {3, 0x22}, {}},
        {1, {}, {3, 0x62}, {}}, // Seeking, until the seek's own reply, which this one replaced.
        {10, {}, {3, 0x02}, {2, 0x02}},
        {2, {0, 2, 0}, {3, 0x02}, {}},
        {22, {}, {3, 0x02}, {2, 0x02}}, // Which leaves the seek to the read.
        {27, {}, {3, 0x02}, {}},
        {1, {}, {3, 0x62}, {}},
        {28, {}, {3, 0x02}, {}},
    };
    for (const auto& step : script) {
        SCOPED_TRACE(&step - script);
        EXPECT_EQ(command(step.number, step.parameters), step.first);
        if (!step.second.empty()) {
            EXPECT_EQ(replyAfter(0x800), step.second);
        }
    }
    expectSilence();
}

TEST_F(Commands, StoppingTheDriveEndsTheReadAndTheAudio) {
    // Each from a read with audio playing: the status is then 0xe2, seeking done.
    const struct {
        u8 number;
        Bytes parameters;
        u32 delay;
        Bytes first, second;
        u8 status;
        // Kept apart from the status, whose 0x20 does not tell: after CdlSetloc it is still 0xe2
        // and after CdlStop 0x60, yet no sector follows.
        bool reads;
    } cases[] = {
        {CdlSetloc, {0x00, 0x02, 0x00}, 0x800, {3, 0xe2}, {}, 0xe2, false},
        {CdlStandby, {}, 0x800, {2, 0x62}, {}, 0x62, false},
        {CdlStop, {}, 0x800, {2, 0x60}, {}, 0x60, false},
        {CdlPause, {}, 0x40000, {3, 0x62}, {2, 0x42}, 0x42, false},
        {CdlInit, {}, 0x800, {3, 0x02}, {2, 0x02}, 0x02, false},
        {CdlReset, {}, 0x800, {3, 0x02}, {}, 0x02, false},
        {CdlNop, {}, 0x800, {3, 0xe2}, {}, 0xe2, true},
        {CdlSeekL, {}, 0x800, {3, 0xe2}, {2, 0xa2}, 0xa2, true},
        {CdlMute, {}, 0x800, {3, 0xe2}, {}, 0xe2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(+c.number);
        command(CdlReset);
        command(CdlSetloc, {0x00, 0x02, 0x00});
        EXPECT_EQ(command(CdlReadN), (Bytes{3, 0x02}));
        // The reply still lacks the audio's 0x80, as the read's own reply lacked 0x60; each shows
        // from the next command on.
        EXPECT_EQ(command(CdlPlay), (Bytes{3, 0x62}));
        send(c.number, c.parameters);
        EXPECT_EQ(replyAfter(c.delay), c.first);
        if (!c.second.empty()) {
            EXPECT_EQ(replyAfter(0x800), c.second);
        }
        EXPECT_EQ(command(CdlNop), (Bytes{3, c.status}));
        if (c.reads) {
            pass(sectorTime);
            EXPECT_TRUE(interrupted());
            EXPECT_EQ(takeReply(), (Bytes{1, 0xa2}));
        } else {
            expectSilence();
        }
    }
}

TEST_F(Commands, PauseIsSlowAndBusyUntilItsSecondReply) {
    command(CdlSeekL);
    // With the seek done first, the read does not show 0x40, so the pause answers 0x22 and not
    // 0x62.
    replyAfter(0x800);
    command(CdlReadN);
    send(CdlPause);
    // 0x80 is the busy bit, on top of the idle 0x18. It stays up through the first reply and falls
    // with the second; the low bit seen later is the index that takeReply left at 1.
    EXPECT_EQ(in(0), 0x98);
    EXPECT_EQ(replyAfter(0x40000), (Bytes{3, 0x22}));
    EXPECT_EQ(in(0), 0x99);
    EXPECT_EQ(replyAfter(0x800), (Bytes{2, 0x02}));
    EXPECT_EQ(in(0), 0x19);
    expectSilence();
}

TEST_F(Commands, ASecondReplyWaitsForTheAcknowledge) {
    send(CdlSeekP);
    for (int i = 0; i < 5; ++i)
        pass(0x800);
    EXPECT_EQ(in(3), 0xff);
    out(0, 1);
    // 0x20 on top of 0x19 says that a reply is waiting. It is still the first one, since five
    // times its delay has not brought the second.
    EXPECT_EQ(in(0), 0x39);
    EXPECT_EQ(in(3), 0xe3);
    // The I/O page keeps the byte that each port gave or took last.
    EXPECT_EQ(psxMemRead32(io::cdrom), 0xe3001639u);
    EXPECT_EQ(takeReply(), (Bytes{3, 0x02}));
    EXPECT_EQ(psxMemRead32(io::cdrom), 0x07000219u);
    EXPECT_EQ(in(1), 0);
    EXPECT_EQ(psxMemRead32(io::cdrom), 0x07000019u);
    EXPECT_EQ(in(3), 0);
    EXPECT_EQ(psxMemRead32(io::cdrom), 0x00000019u);
    EXPECT_EQ(replyAfter(0x800), (Bytes{2, 0x02}));
}

TEST_F(Commands, ALaterCommandReplacesOneThatWaits) {
    send(CdlReadN);
    pass(0x700);
    // The full 0x800 counts from CdlStop, sent with 0x100 of the read's own delay left to run; the
    // read itself never starts.
    EXPECT_EQ(command(CdlStop), (Bytes{2, 0x00}));
    expectSilence();
}

TEST_F(Commands, SomeAreIgnoredAndSomeNeverAnswered) {
    for (const u8 number : {18, 23, 24, 25, 26, 29, 31, 41, 250}) {
        send(number);
        // 25 and 26 raise the busy bit although no reply comes; the others do not.
        EXPECT_EQ(in(0), number == 25 || number == 26 ? 0x98 : 0x18) << +number;
        expectSilence();
        EXPECT_EQ(in(0), 0x18);
    }
    out(0, 1);
    out(1, CdlNop);
    expectSilence();
}

TEST_F(Commands, CanBePolledWithoutInterrupts) {
    out(0, 1);
    out(2, 0x18);
    send(CdlGetTN);
    expectSilence();
    EXPECT_EQ(takeReply(), (Bytes{3, 0x02, 1, 1}));
    EXPECT_EQ(in(1), 0);

    // Sectors are announced all the same.
    send(CdlReadN);
    // The read does not get going while its reply is unacknowledged: three sector times pass
    // without a sector, and the first comes exactly one sector time after takeReply.
    expectSilence();
    EXPECT_EQ(takeReply(), (Bytes{3, 0x02}));
    EXPECT_EQ(replyAfter(sectorTime), (Bytes{1, 0x22}));
}

TEST_F(Commands, AResetForgetsAllButTheFirstTrackAndFilter) {
    command(CdlSetfilter, {5, 6});
    command(CdlSetmode, {0xff});
    command(CdlDemute);
    command(CdlSetloc, {0x00, 0x02, 0x10});
    command(CdlReadN);
    pass(sectorTime);
    send(CdlPlay, {1, 2, 3});
    cdrReset();
    Bytes expected(39360);
    expected[2424] = expected[2432] = expected[2436] = 1;
    Bytes piece = savePiece(cdrFreeze);
    std::fill_n(&piece[2360], 4, 0); // The position in memory, which the file does not use.
    EXPECT_EQ(piece, expected);
}

TEST_F(Commands, AStateFileNamesTheStepThatWaits) {
    // Before the first reply, or after it for those that answer twice.
    const struct {
        u8 number;
        u32 replyDelay;
        u8 step;
    } cases[] = {
        {CdlNop, 0, 1},        {CdlReadN, 0, 250},    {CdlPause, 0x40000, 41}, {CdlInit, 0x800, 42},
        {CdlSeekL, 0x800, 53}, {CdlSeekP, 0x800, 54}, {CDlReadToc, 0x800, 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(+c.number);
        send(c.number);
        if (c.replyDelay != 0)
            replyAfter(c.replyDelay);
        const Bytes piece = savePiece(cdrFreeze);
        EXPECT_EQ(piece[35260], c.step);
        // Only a step queued behind a reply keeps its delay for the acknowledge.
        EXPECT_EQ(slice(piece, 35264, 4), (c.replyDelay ? Bytes{0x00, 0x08, 0, 0} : Bytes(4)));
        command(CdlReset);
    }
}

TEST_F(Commands, AStateFileKeepsTheTrackThatPlayWouldStart) {
    const auto stored = [&](std::size_t offset, std::size_t size) {
        return slice(savePiece(cdrFreeze), offset, size);
    };
    for (int i = 0; i < 200; ++i)
        command(CdlForward);
    EXPECT_EQ(stored(2424, 4), (Bytes{170, 0, 0, 0}));
    for (int i = 0; i < 200; ++i)
        command(CdlBackward);
    EXPECT_EQ(stored(2424, 4), (Bytes{1, 0, 0, 0}));

    command(CdlForward);
    command(CdlForward);
    command(CdlSetloc, {0x00, 0x02, 0x00});
    command(CdlPlay); // From the position set, whatever the track.
    EXPECT_EQ(stored(2424, 4), (Bytes{3, 0, 0, 0}));
    command(CdlSetloc, {0x00, 0x00, 0x00});
    command(CdlPlay); // From the track's start, and the disc has only one.
    EXPECT_EQ(stored(2424, 4), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(stored(2396, 2), (Bytes{1, 1}));

    // The track number arrives in BCD: 0x12 is kept as 12, not 18.
    command(CdlGetTD, {0x12});
    EXPECT_EQ(stored(2416, 1), (Bytes{12}));
    EXPECT_EQ(stored(2389, 1), (Bytes{CdlGetTD}));
}

TEST_F(Commands, GetlocPTellsWhereInTheTrackTheHeadIs) {
    // After its type each reply gives track, index, position in the track and position on the
    // disc, in BCD. The track starts at 00:02:00, so 10:00:10 is 09:58:10 into it, and 00:01:74,
    // ahead of the start, gives zeros and not a negative time.
    const Bytes cases[][2] = {
        {{0x00, 0x02, 0x05}, {3, 1, 1, 0x00, 0x00, 0x05, 0x00, 0x02, 0x05}},
        {{0x10, 0x00, 0x10}, {3, 1, 1, 0x09, 0x58, 0x10, 0x10, 0x00, 0x10}},
        {{0x00, 0x01, 0x74}, {3, 1, 1, 0x00, 0x00, 0x00, 0x00, 0x01, 0x74}},
    };
    for (const auto& [position, reply] : cases) {
        command(CdlSetloc, position);
        command(CdlReadN);
        EXPECT_EQ(command(CdlGetlocP), reply);
    }
    // The head stays at the sector read last until a read moves it.
    command(CdlSetloc, {0x00, 0x30, 0x00});
    EXPECT_EQ(command(CdlGetlocP), cases[2][1]);
}

TEST_F(Commands, TheFifosEndAtEightBytes) {
    command(CdlGetmode, Bytes(20, 0xaa));
    EXPECT_EQ(cdr.paramCount, 8);

    // Emptying the parameters reopens the results, past their end.
    out(2, 7);
    // The index is back at 0 as well, without a write to port 0, which makes the next write to
    // port 2 a parameter.
    EXPECT_EQ(in(0), 0x38);
    // Six bytes were read with the reply, so these 250 reads cover positions 6 to 255.
    for (int i = 6; i < 256; ++i)
        ASSERT_EQ(in(1), 0) << i;
    out(2, 0x80);
    EXPECT_EQ(cdr.params[0], 0x80);
    EXPECT_EQ(cdr.paramCount, 1);
    // Selecting index 0 by writing 0 closes them again.
    out(0, 0);
    EXPECT_EQ(in(0), 0x18);
}

} // namespace
