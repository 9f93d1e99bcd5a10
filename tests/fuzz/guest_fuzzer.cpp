// Guest code, which reaches every device and every kernel call.
#include "fuzz/harness.h"

#include "common/config.h"

#include <unistd.h>

void fuzz(Input input) {
    const FuzzedMachine machine;
    const auto data = input.bytes(4 * input.take());
    mips::Code program;
    while (!input.empty())
        program += takeGuestStep(input);
    runGuestProgram(program, data, 4);
    unlink(Config.mcd1Path);
    unlink(Config.mcd2Path);
}
