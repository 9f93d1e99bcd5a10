// Threads: sets of general registers between which the guest switches by itself.
#include "bios/calls.h"
#include "bios/kernel.h"

namespace bios {
namespace {

u32 threadNumber() {
    return a0 & 0xff;
}

bool isOpen(u32 number) {
    return number < kernel.Thread.size() && kernel.Thread[number].status != ThreadStatus::free;
}

} // namespace

void psxBios_OpenTh() {
    v0 = callFailed;
    // Thread 0 is the program that the kernel started.
    for (u32 number = 1; number < kernel.Thread.size(); ++number) {
        if (isOpen(number))
            continue;
        ThreadControlBlock& thread = kernel.Thread[number];
        thread.status = ThreadStatus::open;
        thread.resumePc = a0;
        thread.reg[reg::sp] = a1;
        thread.reg[reg::gp] = a2;
        v0 = number;
        return;
    }
}

void psxBios_CloseTh() {
    v0 = isOpen(threadNumber());
    if (v0)
        kernel.Thread[threadNumber()].status = ThreadStatus::free;
}

void psxBios_ChangeTh() {
    const u32 number = threadNumber();
    // Set first: it is what this thread finds when its turn comes again.
    v0 = isOpen(number) && number != kernel.CurThread;
    if (!v0)
        return;

    ThreadControlBlock& current = kernel.Thread[kernel.CurThread];
    if (current.status == ThreadStatus::running) {
        current.status = ThreadStatus::open;
        current.resumePc = ra;
        current.reg = generalRegisters();
    }

    ThreadControlBlock& next = kernel.Thread[number];
    setGeneralRegisters(next.reg);
    pc = next.resumePc;
    next.status = ThreadStatus::running;
    kernel.CurThread = number;
}

} // namespace bios
