#include "bios/kernel_calls.h"

#include <tuple>

using Events = KernelTest;
RUN_ON_EACH_CORE(Events);

TEST_P(Events, HandlesFollowFromClassAndSpec) {
    const struct {
        u32 eventClass, spec, handle;
    } cases[] = {
        {0xf2000003, 0x0002, 0x0143}, {0xf0000011, 0x0004, 0x0211}, {0xf4000001, 0x8000, 0x0f81},
        {0xff000000, 0x0301, 0x10a0}, {0x0fffffff, 0x0302, 0x11bf}, {0xf1000000, 0x10000, 0x0020},
        {0xf3000001, 0x0006, 0x0161}, {0xf8000000, 0x0001, failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call(sys::OpenEvent, {c.eventClass, c.spec, modePolled, 0}), c.handle);
}

TEST_P(Events, APolledOneRemembersOneDeliveryWhileItIsEnabled) {
    constexpr Call close{0xb0, 0x09}, wait{0xb0, 0x0a}, disable{0xb0, 0x0d}, takeBack{0xb0, 0x20};
    const std::vector<u32> event = {0xf3000005, 0x20};
    // Only the low 16 bits of a handle count.
    const u32 handle = call(sys::OpenEvent, {event[0], event[1], modePolled, 0x1234}) | 0xffff0000;
    // The block of class index 101 and spec index 5, which the guest can read.
    constexpr u32 block = 0xbfc01000 + 101 * 512 + 5 * 16;
    EXPECT_EQ((std::array{word(block + 4), word(block + 8), word(block + 12)}),
              (std::array{0x1000u, 0x2000u, 0x1234u}));
    const auto arrives = [&] {
        call(sys::DeliverEvent, event);
        call(sys::DeliverEvent, event);
        return call(sys::TestEvent, {handle});
    };

    EXPECT_EQ(arrives(), 0u);
    for (const auto& [change, enabled, status] : {std::tuple{sys::EnableEvent, 1u, 0x2000u},
                                                  {disable, 0, 0x1000},
                                                  {wait, 1, 0x2000},
                                                  {close, 0, 0}}) {
        EXPECT_EQ(call(change, {handle}), 1u);
        EXPECT_EQ(word(block + 4), status);
        EXPECT_EQ(arrives(), enabled);
        EXPECT_EQ(call(sys::TestEvent, {handle}), 0u);
    }

    call(sys::EnableEvent, {handle});
    call(sys::DeliverEvent, event);
    EXPECT_EQ(word(block + 4), 0x4000u);
    call(takeBack, event);
    EXPECT_EQ(call(sys::TestEvent, {handle}), 0u);
    EXPECT_EQ(arrives(), 1u);
    // An event that has not been delivered is not taken back.
    call(disable, {handle});
    call(takeBack, event);
    EXPECT_EQ(word(block + 4), 0x1000u);

    // Only a delivery to an event of mode 0x2000 is taken back.
    const std::vector<u32> other = {0xf3000006, 0x20};
    const u32 otherHandle = call(sys::OpenEvent, {other[0], other[1], 0x4000, 0});
    call(sys::EnableEvent, {otherHandle});
    call(sys::DeliverEvent, other);
    call(takeBack, other);
    EXPECT_EQ(call(sys::TestEvent, {otherHandle}), 1u);
}

TEST_P(Events, AHandlerCanCallTheKernel) {
    place(handlerCode, function(callCode({0xa0, 0x25}, {'q'})));
    const u32 handle = enableEvent(0xf3000000, 1, modeHandler, handlerCode);
    const Code deliver = callCode(sys::DeliverEvent, {0xf3000000, 1});
    for (int i = 0; i < 2; ++i) {
        gpr(v0) = untouched;
        ASSERT_TRUE(run(deliver));
        EXPECT_EQ(gpr(v0), u32{'Q'});
        // The caller's ra, behind the call's delay slot, and not the handler's.
        EXPECT_EQ(gpr(ra), programStart + 4 * deliver.size());
    }

    // The call's trap word in a jump's delay slot: the handler's own branches run inside the trap,
    // and the jump still lands where it points.
    const Code head = {li(a0, 0xf3000000), li(a1, 1), ori(t1, zero, 7), ori(v1, zero, 0)};
    const u32 target = programStart + 4 * (head.size() + 4);
    gpr(v0) = untouched;
    ASSERT_TRUE(run({head, j(target), trap(2), ori(v1, zero, 1), nop, ori(v1, v1, 2)}));
    EXPECT_EQ(gpr(v0), u32{'Q'});
    EXPECT_EQ(gpr(v1), 2u);
    EXPECT_EQ(call(sys::TestEvent, {handle}), 0u);
}

TEST_P(Events, AHandlerAtTheCallbacksReturnAddressRunsNothing) {
    // Where the kernel's callbacks return.
    constexpr u32 returnAddress = 0x80001000;
    place(returnAddress, {increment(buffer), jr(ra), nop});
    enableEvent(0xf3000000, 1, modeHandler, returnAddress);
    call(sys::DeliverEvent, {0xf3000000, 1});
    EXPECT_EQ(word(buffer), 0u);
}

TEST_P(Events, HandlersThatNestWithoutEndAreCutOff) {
    place(handlerCode, {addiu(sp, sp, -4), sw(ra, 0, sp), increment(buffer),
                        callCode(sys::DeliverEvent, {0xf3000000, 1}), lw(ra, 0, sp),
                        addiu(sp, sp, 4), jr(ra), nop});
    enableEvent(0xf3000000, 1, modeHandler, handlerCode);
    gpr(sp) = 0x801fff00;
    call(sys::DeliverEvent, {0xf3000000, 1});
    EXPECT_GT(word(buffer), 4u);
    EXPECT_EQ(gpr(sp), 0x801fff00);
}

using Threads = KernelTest;
RUN_ON_EACH_CORE(Threads);

TEST_P(Threads, TakeTurnsWithTheirOwnRegisters) {
    // Adds its gp to its s0 and reports that with its sp, once in each turn.
    place(otherCode, {addu(s0, s0, gp), li(t2, buffer), sw(s0, 0, t2), sw(sp, 4, t2),
                      callCode(sys::ChangeTh, {0}), j(otherCode), nop});
    ASSERT_EQ(call(sys::OpenTh, {otherCode, 0x801f0000, 5}), 1u);
    gpr(s0) = 1000;
    for (const u32 sum : {5, 10, 15}) {
        EXPECT_EQ(call(sys::ChangeTh, {0xff000001}), 1u);
        EXPECT_EQ(word(buffer), sum);
        EXPECT_EQ(word(buffer + 4), 0x801f0000);
        EXPECT_EQ(gpr(s0), 1000u);
    }
}

TEST_P(Threads, OneThatHasClosedItselfKeepsNothingWhenItLeaves) {
    constexpr Call closeTh{0xb0, 0x0f};
    place(otherCode, {callCode(closeTh, {1}), li(t2, buffer), sw(v0, 0, t2),
                      callCode(sys::ChangeTh, {0}), j(otherCode), nop});
    ASSERT_EQ(call(sys::OpenTh, {otherCode, 0x801f0000, 0}), 1u);
    gpr(s0) = 1000;
    EXPECT_EQ(call(sys::ChangeTh, {1}), 1u);
    EXPECT_EQ(word(buffer), 1u);
    EXPECT_EQ(gpr(s0), 1000u);
    // Its block is free again, and no longer a thread to change to.
    EXPECT_EQ(call(sys::ChangeTh, {1}), 0u);
    EXPECT_EQ(call(sys::OpenTh), 1u);
}

TEST_P(Threads, ThereAreSevenToOpen) {
    constexpr Call closeTh{0xb0, 0x0f};
    for (u32 number = 1; number < 8; ++number)
        EXPECT_EQ(call(sys::OpenTh), number);
    EXPECT_EQ(call(sys::OpenTh), failed);
    EXPECT_EQ(call(closeTh, {2}), 1u);
    for (const u32 notOpen : {2, 8, 255}) {
        EXPECT_EQ(call(closeTh, {notOpen}), 0u);
        EXPECT_EQ(call(sys::ChangeTh, {notOpen}), 0u);
    }
    EXPECT_EQ(call(sys::ChangeTh, {0}), 0u);
    EXPECT_EQ(call(sys::OpenTh), 2u);
}
