#include "bios/callbacks.h"

#include "bios/kernel.h"
#include "interpreter/interpreter.h"

namespace bios {
namespace {

// A handler can deliver an event or take an interrupt, whose handler can do the same, and each
// level costs host stack. Games need two or three; past this depth a handler is not run.
constexpr int deepestCallback = 16;
int depth = 0;

} // namespace

void psxBiosRunCallback(u32 address) {
    ra = callbackReturn;
    pc = depth < deepestCallback ? address : callbackReturn;
    ++depth;
    while (pc != callbackReturn && !callbacksAbandoned)
        psxInt.ExecuteBlock();
    --depth;
}

} // namespace bios
