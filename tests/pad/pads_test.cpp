#include "pad/pads.h"
#include "support/machine_test.h"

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
        const PadDataS pad = {PadType{c.type}, 0x1234, {5, 6, 7, 8}, -2, 9};
        Bytes reply = {_PADstartPoll(&pad)};
        while (reply.size() < c.reply.size())
            reply.push_back(PAD1_poll(0));
        EXPECT_EQ(reply, c.reply) << int{c.type};
    }
}
