/*
 * Checks the bytes that the pad functions return, polled one at a time as the serial port would
 * ask for them. A start poll builds a reply in a buffer that both ports share, and later polls
 * step through it, giving 0xff once it is used up. The order of calls therefore matters, within a
 * test and between ports.
 */
#include "pad/pads.h"
#include "support/machine_test.h"

namespace {

// Polled as the program starts, before any reply has been built: the builder's buffer is zeroed.
const Bytes beforeAnyStartPoll = {PAD1_poll(0), PAD1_poll(0), PAD1_poll(0)};

} // namespace

TEST(PadReply, IsOneZeroByteBeforeTheFirstStartPoll) {
    EXPECT_EQ(beforeAnyStartPoll, (Bytes{0x00, 0xff, 0xff}));
}

TEST(PadReply, FollowsTheKindOfController) {
    const struct {
        u8 type;
        Bytes reply;
    } cases[] = {
        {1, {0x00, 0x12, 0x5a, 0x34, 0x12, 0xfe, 0x09, 0xff}},
        {2, {0x00, 0x23, 0x5a, 0x34, 0x12, 5, 6, 7, 8, 0xff}},
        {5, {0x00, 0x53, 0x5a, 0x34, 0x12, 5, 6, 7, 8, 0xff}},
        {7, {0x00, 0x73, 0x5a, 0x34, 0x12, 5, 6, 7, 8, 0xff}},
        {4, {0x00, 0x41, 0x5a, 0x34, 0x12, 0xff, 0xff}},
        {6, {0x00, 0x41, 0x5a, 0x34, 0x12, 0xff, 0xff}},
    };
    for (const auto& c : cases) {
        // The buttons 0x1234 go out low byte first, and the mouse's move of -2 as 0xfe. The id's
        // low digit counts the halfwords after 0x5a: 0x12 has two, 0x73 three.
        const PadDataS pad = {PadType{c.type}, 0x1234, {5, 6, 7, 8}, -2, 9};
        Bytes reply = {_PADstartPoll(&pad)};
        // Each expected reply runs past the real one, so its closing 0xff also checks where the
        // reply ends.
        while (reply.size() < c.reply.size())
            reply.push_back(PAD1_poll(0));
        EXPECT_EQ(reply, c.reply) << int{c.type};
    }
}

TEST(PadReply, ComesFromTheFirstPortOnlyAndIsSharedByBoth) {
    scripted.held = button::a | button::volumeUp;
    // Type 9 and 0x1234 are marks: a read that returns -1 must leave both in place.
    const PadDataS untouchedPad = {PadType{9}, 0x1234, {}, 0, 0};
    const struct {
        int (*read)(PadDataS*);
        int result;
        u8 type;
        u16 buttons;
    } reads[] = {
        {PAD1_readPort1, 0, 4, 0x7dff},
        {PAD1_readPort2, -1, 9, 0x1234},
        {PAD2_readPort1, 0, 4, 0xffff},
        {PAD2_readPort2, -1, 9, 0x1234},
    };
    for (const auto& r : reads) {
        PadDataS pad = untouchedPad;
        EXPECT_EQ(r.read(&pad), r.result);
        EXPECT_EQ((std::pair{u8(pad.padType), pad.buttons}), (std::pair{r.type, r.buttons}));
    }

    EXPECT_EQ(PAD1_startPoll(1), 0);
    // A held button reads as a 0 bit, so 0x7dff arrives as 0xff, 0x7d.
    EXPECT_EQ((Bytes{PAD1_poll(0x42), PAD1_poll(0), PAD1_poll(0), PAD1_poll(0), PAD1_poll(0)}),
              (Bytes{0x41, 0x5a, 0xff, 0x7d, 0xff}));
    // The second port answers nothing after its first byte, but leaves an idle pad's reply behind.
    EXPECT_EQ(PAD2_startPoll(2), 0);
    EXPECT_EQ((Bytes{PAD2_poll(0x42), PAD2_poll(0)}), (Bytes{0xff, 0xff}));
    EXPECT_EQ((Bytes{PAD1_poll(0), PAD1_poll(0), PAD1_poll(0), PAD1_poll(0), PAD1_poll(0)}),
              (Bytes{0x41, 0x5a, 0xff, 0xff, 0xff}));
    // The script is shared state, and these plain tests have no fixture to release the buttons.
    scripted.held = 0;
}

TEST(PadComponents, NeverFailAndGatherTheirFlags) {
    int (*const steps[])() = {PAD1_open,  PAD2_open,     PAD1_close,
                              PAD2_close, PAD1_shutdown, PAD2_shutdown};
    EXPECT_EQ(PAD1_init(1), 0);
    EXPECT_EQ(PAD2_init(2), 0);
    for (const auto step : steps)
        EXPECT_EQ(step(), 0);
    // 1 | 2: closing and shutting down take no flag away.
    EXPECT_EQ(PadFlags, 3);
}
