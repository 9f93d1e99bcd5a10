// Short stretches of what scripts/soak runs for as long as one likes.
#include "core/memory.h"
#include "machine/machine.h"
#include "random_guests.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

TEST(RandomGuests, EndAlikeOnBothCores) {
    const TestMachine machine(Core::recompiler);
    for (u32 seed = 0; seed < 1500; ++seed) {
        const std::string report = compareCores(seed);
        ASSERT_TRUE(report.empty()) << report;
    }
}

TEST(RandomGuests, HostileOnesLeaveTheCoreWorking) {
    const TestMachine machine(Core::recompiler);
    for (u32 seed = 0; seed < 4; ++seed)
        runHostileGuest(seed);

    // Writable RAM and a reset come first, so that what the hostile guests left behind cannot
    // decide the comparison, and a difference points at the core itself.
    setRamWritable(true);
    psxReset();
    EXPECT_EQ(compareCores(0), "");
}
