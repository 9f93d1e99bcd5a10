/*
 * Brings the emulated devices up and down by walking two tables of steps in order. A step pairs a
 * call with the message for its failure, which a negative result signals. Starting gives up at the
 * first failure, while closing goes on through the rest and then shuts the devices down.
 */
#include "machine/components.h"

#include "cdrom/disc_image.h"
#include "gpu/gpu.h"
#include "pad/pads.h"
#include "platform/messages.h"
#include "spu/spu.h"

namespace {

struct Step {
    int (*run)();
    const char* failure; // A format, given the step's result.
};

// The inits come before the opens. The lambdas capture nothing, so they still convert to plain
// function pointers.
constexpr Step startSteps[] = {
    {CDR_init, "CDRinit error : %d"},
    {[] { return GPU_init(); }, "GPUinit error: %d"},
    {SPU_init, "SPUinit error: %d"},
    {[] { return PAD1_init(1); }, "PAD1init error: %d"},
    {[] { return PAD2_init(2); }, "PAD2init error: %d"},
    {CDR_open, "Error Opening CDR Component"},
    {SPU_open, "Error Opening SPU Component"},
    {PAD1_open, "Error Opening PAD1 Component"},
    {PAD2_open, "Error Opening PAD2 Component"},
};

constexpr Step closeSteps[] = {
    {CDR_close, "Error Closing CDR Plugin"},
    {SPU_close, "Error Closing SPU Plugin"},
    {PAD1_close, "Error Closing PAD1 Plugin"},
    {PAD2_close, "Error Closing PAD2 Plugin"},
};

} // namespace

int InitComponents() {
    GPU_SelectPluggin(0);
    for (const Step& step : startSteps) {
        if (const int result = step.run(); result < 0) {
            SysPrintf(step.failure, result);
            return -1;
        }
    }
    return 0;
}

int CloseComponents() {
    for (const Step& step : closeSteps) {
        if (const int result = step.run(); result < 0)
            SysMessage(step.failure, result);
    }
    CDR_shutdown();
    GPU_done();
    SPU_shutdown();
    PAD1_shutdown();
    // Failed close steps are only reported; the result is that of PAD2_shutdown alone.
    return PAD2_shutdown();
}
