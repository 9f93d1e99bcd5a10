#include "core/clocks.h"
#include "core/cpu_core.h"
#include "core/memory.h"
#include "machine/machine.h"
#include "random_code.h"
#include "random_guests.h"
#include "support/scripted_device.h"
#include "support/test_machine.h"

#include <cstdio>
#include <tuple>

using namespace mips;

namespace {

constexpr u32 codeWords = 2048;
constexpr u32 startCount = 200;

// The ends of RAM and its mirrors, the kernel's page, and pages that have no translation slots.
constexpr u32 codePlaces[] = {0x80010000, 0x00000000, 0xa01fe000, 0x807ff000, 0x1f000000};
constexpr u32 farPlaces[] = {0x1f800000, 0x1f801000, 0x7ffffff0, 0xbfc00000, 0xbfc7fff0,
                             0xfffffff0, 0x800000a0, 0x800000b0, 0x800000c0, 0x80000080};

class HostileGuest {
public:
    explicit HostileGuest(u32 seed) : random_(seed), base_(random_.oneOf(codePlaces)) {
        Code code;
        while (code.size() < codeWords)
            code += statement();
        TestMachine::place(base_, code);

        scripted.onFrame = [this] {
            // Still running when it has been asked to exit: perhaps a callback that never returns.
            if (cpuExitRequested)
                psxRegs->pc = callbackReturn;
            if (random_.oneIn(16))
                psxCpu->Reset();
            psxCpu->Clear(anywhere(), random_.value());
            requestCpuExit();
        };
    }

    ~HostileGuest() { scripted.onFrame = nullptr; }

    // Random code soon settles in a loop or gets lost, so it is started afresh again and again.
    void start() {
        for (u32 number = 1; number < 32; ++number)
            psxRegs->gpr[number] = random_.oneIn(2) ? insideCode() : random_.value();
        psxRegs->gpr[gp] = base_;
        psxRegs->pc = insideCode();

        if (random_.oneIn(64))
            return psxCpu->Execute(); // To the end of the frame.
        for (u32 block = 0; block < 16; ++block) {
            // The interpreter takes long to cross unmapped memory.
            if (psxMemRLUT[pageOf(psxRegs->pc)] == psxNULLread && !random_.oneIn(64))
                return;
            requestCpuExit();
            psxCpu->Execute();
        }
    }

private:
    u32 insideCode() { return base_ + 4 * random_.below(codeWords); }

    u32 anywhere() {
        switch (random_.below(8)) {
        case 0: return random_.word();
        case 1: return random_.oneOf(farPlaces);
        case 2: return insideCode() + random_.below(4);
        default: return insideCode();
        }
    }

    // Branches come without delay slots of their own, so anything can land in one.
    Code statement() {
        const u32 r = random_.anyRegister();
        switch (random_.below(32)) {
        case 0:
        case 1:
        case 2: return random_.word();
        case 3: return random_.below(1u << 26); // Any SPECIAL word.
        case 4:
        case 5:
        case 6: return random_.conditionalBranch(random_.below(64) - 8);
        case 7: return random_.oneOf({j(insideCode()), jal(insideCode())});
        case 8: return {li(r, anywhere()), jalr(random_.anyRegister(), r)};
        case 9: return random_.oneOf({syscall_, trap(random_.below(8)), trap(random_.word())});
        case 10: return {addiu(t1, zero, random_.below(0x60)), jal(0xa0 + 0x10 * random_.below(3))};
        case 11: return {li(r, anywhere()), random_.memoryAccess(r, random_.below(0x1000))};
        case 12: return {li(r, random_.computation()), sw(r, 4 * random_.below(codeWords), gp)};
        case 13:
        case 14:
        case 15: return random_.memoryAccess(gp, random_.below(4 * codeWords));
        case 16: return mtc0(r, cop0::status + random_.below(3));
        case 17:
        case 18: return random_.coprocessorWord();
        default: return random_.computation();
        }
    }

    RandomCode random_;
    u32 base_;
};

} // namespace

void runHostileGuest(u32 seed) {
    std::ignore = std::freopen("/dev/null", "r", stdin); // The kernel's getchar would wait.
    setClockPercent(2);                                  // Short frames.
    setRamWritable(true);
    psxReset();
    HostileGuest guest(seed);
    for (u32 i = 0; i < startCount; ++i)
        guest.start();
}
