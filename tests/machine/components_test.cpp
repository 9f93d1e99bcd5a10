// The life cycle alone: every component is a stand-in here that records its calls and fails when
// it is told to.
#include "machine/components.h"

#include "cdrom/disc_image.h"
#include "gpu/gpu.h"
#include "pad/pads.h"
#include "platform/messages.h"
#include "spu/spu.h"

#include <algorithm>
#include <cstdarg>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
std::map<std::string, int> results; // Of the calls that do not return 0.
std::vector<std::string> shown;     // By SysPrintf.
std::vector<std::string> unshown;   // By SysMessage.

// The call is logged before its result is looked up, so a call that fails still shows in the
// order. The contains check keeps the lookup from adding an entry for a call that has none.
int record(const std::string& call) {
    calls.push_back(call);
    return results.contains(call) ? results[call] : 0;
}

// Text past 255 characters is cut to fit the buffer.
void note(std::vector<std::string>& messages, const char* format, va_list arguments) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    messages.emplace_back(text);
}

class Components : public testing::Test {
protected:
    // The globals outlive a test, while GoogleTest builds a new fixture for each one, so clearing
    // here keeps one test's calls and failures out of the next.
    Components() {
        calls.clear();
        results.clear();
        shown.clear();
        unshown.clear();
    }
};

// Arguments are part of the recorded text, so comparing with this list checks the values passed as
// well as the order.
const std::vector<std::string> startCalls = {
    "GPU_SelectPluggin(0)", "CDR_init", "GPU_init", "SPU_init",  "PAD1_init(1)",
    "PAD2_init(2)",         "CDR_open", "SPU_open", "PAD1_open", "PAD2_open",
};

} // namespace

// Each records its own name.
#define STAND_IN(name)                                                                             \
    int name() {                                                                                   \
        return record(#name);                                                                      \
    }

STAND_IN(CDR_init)
STAND_IN(CDR_open)
STAND_IN(CDR_close)
STAND_IN(CDR_shutdown)
STAND_IN(SPU_init)
STAND_IN(SPU_open)
STAND_IN(SPU_close)
STAND_IN(SPU_shutdown)
STAND_IN(PAD1_open)
STAND_IN(PAD2_open)
STAND_IN(PAD1_close)
STAND_IN(PAD2_close)
STAND_IN(PAD1_shutdown)
STAND_IN(PAD2_shutdown)

int PAD1_init(long flags) {
    return record("PAD1_init(" + std::to_string(flags) + ")");
}
int PAD2_init(long flags) {
    return record("PAD2_init(" + std::to_string(flags) + ")");
}

// GPU_init and GPU_done are pointers that get their targets here, so the selection has to run
// before either is called.
int GPU_SelectPluggin(u32 index) {
    GPU_init = [] { return record("GPU_init"); };
    GPU_done = [] { record("GPU_done"); };
    return record("GPU_SelectPluggin(" + std::to_string(index) + ")");
}

void SysPrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    note(shown, format, arguments);
    va_end(arguments);
}

void SysMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    note(unshown, format, arguments);
    va_end(arguments);
}

TEST_F(Components, StartInTheirOrder) {
    EXPECT_EQ(InitComponents(), 0);
    EXPECT_EQ(calls, startCalls);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Components, TheFirstThatFailsToStartSaysSoAndEndsTheStart) {
    const std::pair<std::string, std::string> failures[] = {
        {"CDR_init", "CDRinit error : -5"},
        {"GPU_init", "GPUinit error: -5"},
        {"SPU_init", "SPUinit error: -5"},
        {"PAD1_init(1)", "PAD1init error: -5"},
        {"PAD2_init(2)", "PAD2init error: -5"},
        {"CDR_open", "Error Opening CDR Component"},
        {"SPU_open", "Error Opening SPU Component"},
        {"PAD1_open", "Error Opening PAD1 Component"},
        {"PAD2_open", "Error Opening PAD2 Component"},
    };
    for (const auto& [call, message] : failures) {
        calls.clear();
        shown.clear();
        // Assigning the whole map drops the failure of the turn before, so one call fails at a
        // time.
        results = {{call, -5}};
        EXPECT_EQ(InitComponents(), -1) << call;
        const auto failed = std::ranges::find(startCalls, call);
        // The expected calls run up to and including the failed one: for GPU_init, the first
        // three. Equality also shows that nothing is closed or shut down after a failure.
        EXPECT_EQ(calls, std::vector(startCalls.begin(), failed + 1)) << call;
        EXPECT_EQ(shown, std::vector{message}) << call;
    }

    // Only a negative result is a failure; the selection's is not looked at.
    results = {{"GPU_SelectPluggin(0)", -1}, {"CDR_init", 1}, {"SPU_open", 2}};
    EXPECT_EQ(InitComponents(), 0);
}

TEST_F(Components, AllStopWhenEveryCloseFails) {
    // This gives GPU_done its target without a full start; the clear then drops the selection from
    // the record.
    GPU_SelectPluggin(0);
    calls.clear();
    results = {{"CDR_close", -1},
               {"SPU_close", -2},
               {"PAD1_close", -3},
               {"PAD2_close", -4},
               {"PAD2_shutdown", 7}};
    // The 7 comes from PAD2_shutdown alone. Were the close results added in, the sum would be -1 -
    // 2 - 3 - 4 + 7 = -3.
    EXPECT_EQ(CloseComponents(), 7);
    // Every close comes before the first shutdown.
    const std::vector<std::string> stops = {"CDR_close",    "SPU_close",     "PAD1_close",
                                            "PAD2_close",   "CDR_shutdown",  "GPU_done",
                                            "SPU_shutdown", "PAD1_shutdown", "PAD2_shutdown"};
    EXPECT_EQ(calls, stops);
    const std::vector<std::string> messages = {
        "Error Closing CDR Plugin", "Error Closing SPU Plugin", "Error Closing PAD1 Plugin",
        "Error Closing PAD2 Plugin"};
    // Failures to close are reported through SysMessage, where those to start go through
    // SysPrintf.
    EXPECT_EQ(unshown, messages);
    EXPECT_TRUE(shown.empty());
}
