/*
 * Connects the fuzzing engine to a target's fuzz function and supplies what the targets share:
 * input that is used up piece by piece, a machine per run, and generators of guest code. The take
 * functions turn input bytes into MIPS instructions, which runGuestProgram places in guest memory
 * and runs for a number of frames. The machine's state is global, so one FuzzedMachine must be
 * gone before the next is made. Generated code uses t7 as a loop counter and t8 and t9 for stores.
 */
#include "fuzz/harness.h"

#include "common/config.h"
#include "core/clocks.h"
#include "core/cpu_core.h"
#include "core/dma.h"
#include "gpu/gpu.h"
#include "machine/components.h"
#include "machine/machine.h"
#include "support/scripted_device.h"
#include "support/test_machine.h"

#include <cstdio>

using namespace mips;

namespace {

// Leaves the address in t8, and callers read the same register back through it.
Code store(Op op, u32 address, u32 value) {
    return {li(t8, address), li(t9, value), iType(op, t8, t9, 0)};
}

u32 takeIoAddress(Input& input) {
    constexpr u32 devices[] = {io::sioData,      io::interruptStatus, io::dmaControl,
                               io::rootCounters, io::cdrom,           io::mdecData};
    const u32 device = input.oneOf(devices);
    // The offset may be odd, so misaligned accesses occur as well.
    return device + input.take() % (device == io::rootCounters ? 48 : 16);
}

Code takeDma(Input& input) {
    constexpr u32 controls[] = {chcrBlocksToRam, chcrBlocksFromRam, chcrLinkedList, 0x11000000,
                                0x11000002};
    const auto channel = static_cast<DmaChannel>(input.take() % 7);
    // A braced list is evaluated from left to right, which keeps the takes in order. The control
    // register comes last because writing it starts the transfer.
    return {store(Op::sw, io::dmaControl, 0x08888888),
            store(Op::sw, io::madr(channel), takeArgument(input)),
            store(Op::sw, io::bcr(channel), input.take<u32>() & 0x80ff00ff),
            store(Op::sw, io::chcr(channel), input.oneOf(controls))};
}

Code takeCdromCommand(Input& input) {
    // Selects bank 0, in which the next two ports take parameters and the command.
    Code code = store(Op::sb, io::cdrom, 0);
    for (const u8 parameter : input.bytes(input.take() % 4))
        code += store(Op::sb, io::cdrom + 2, parameter);
    return code += store(Op::sb, io::cdrom + 1, input.take() % 32);
}

// Selects a port, and exchanges some bytes and then a run of equal ones.
Code takeSerialTransfer(Input& input) {
    const auto exchange = [](u8 byte) {
        return Code{store(Op::sb, io::sioData, byte), lbu(v0, 0, t8)};
    };
    Code code = store(Op::sh, io::sioControl, input.take() & 1 ? 0x3003 : 0x1003);
    for (const u8 byte : input.bytes(input.take() % 8))
        code += exchange(byte);
    // The branch counts from its delay slot, so -7 lands 6 words before it, at the start of the
    // exchange: two words for each li, the store and the load. The test comes before the
    // decrement, so a t7 of 3 gives four exchanges.
    return code += {li(t7, input.take()), exchange(1), bne(t7, zero, -7), addiu(t7, t7, -1)};
}

// Every word of RAM and ROM becomes the trap that returns to ra.
void forceGuestOut() {
    for (const u32 region : {0u, resetVector})
        std::ranges::fill(alignedSpan<u32>(guestPatchable(region)), trap(0));
    // With nothing unmasked, no interrupt can draw the guest into a handler again.
    I_MASK() = 0;
    psxRegs->pc = callbackReturn;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
    // The kernel's getchar would wait.
    [[maybe_unused]] static const auto* noInput = std::freopen("/dev/null", "r", stdin);
    fuzz(Input({data, size}));
    return 0;
}

void Input::patch(std::span<u8> target) {
    // The target must not be empty, because its size is the divisor.
    const auto from = target.subspan(take<u32>() % target.size());
    // Copies 1 to 32 bytes, fewer at the end of the target or of the input.
    std::ranges::copy(bytes(std::min<std::size_t>(1 + take() % 32, from.size())), from.begin());
}

const TemporaryFolder& fuzzFolder() {
    static const TemporaryFolder folder;
    return folder;
}

FuzzedMachine::FuzzedMachine(const std::string& discImage) {
    static std::string path;
    // packfile keeps only a pointer, and discImage may be a temporary, so a static string holds
    // the characters.
    packfile = (path = discImage).c_str();
    openScriptedScreen();
    scripted.hasSoundDevice = false;
    // Sets the defaults first, since they would overwrite the choices below.
    setDefaultConfig(fuzzFolder().path());
    Config.hleBios = 1;
    displayFrameInfo = 0;
    // At 2 percent a frame of a sixtieth of a second has 11289 cycles instead of 564480.
    setClockPercent(2);
    started = SysInit() == 0 && InitComponents() == 0;
    psxReset();
}

FuzzedMachine::~FuzzedMachine() {
    psxShutdown();
    CloseComponents();
}

void runGuest(u32 frames) {
    // One frame beyond the request means that runFrames could not stop the guest. From then on it
    // is forced out at every frame.
    scripted.onFrame = [stuckAt = scripted.frames + frames + 1] {
        if (scripted.frames >= stuckAt)
            forceGuestOut();
    };
    TestMachine::runFrames(frames);
}

void runGuestProgram(const Code& program, std::span<const u8> data, u32 frames) {
    std::ranges::copy(data, guestWritable(guestData).begin());
    psxRegs->pc = TestMachine::programStart;
    psxRegs->gpr[sp] = 0x801fff00;
    // The program ends in a branch to itself, where the guest idles until its frames are over.
    TestMachine::place(psxRegs->pc, {program, beq(zero, zero, -1), nop});
    runGuest(frames);
}

u32 takeArgument(Input& input) {
    constexpr u32 bases[] = {0,          0x1000,
                             0x2000,     0x10200,
                             0x801fff80, 0x1f00ff80,
                             0x1f801080, 0x1f80ff80,
                             0xbfc7ff80, 0xf2000000,
                             0xf4000000, 0xffffff00,
                             guestData,  TestMachine::programStart};
    // One first byte in eight gives an arbitrary word.
    if (input.take() >= 0xe0)
        return input.take<u32>();
    // Several bases lie 0x80 below a boundary, so the offset falls on either side: 0x801fff80 +
    // 0x90 is 0x80200010, just past the 2 MB of RAM.
    const u32 base = input.oneOf(bases);
    return base + input.take();
}

Code takeKernelCall(Input& input, u16 call) {
    Code code;
    for (const u32 argument : {a0, a1, a2, a3})
        code += li(argument, takeArgument(input));
    // For 0xb032 this jumps to 0xb0 with 0x32 in t1, set in the delay slot.
    return code += {jal(call >> 8), addiu(t1, zero, call & 0xff)};
}

Code takeGuestStep(Input& input) {
    constexpr Op stores[] = {Op::sb, Op::sh, Op::sw};
    constexpr Op loads[] = {Op::lb, Op::lh, Op::lw};
    constexpr u16 tables[] = {0xa000, 0xb000, 0xc000};
    // Taken for every kind of step, used or not. A step thus always consumes input, and loops that
    // run until it is empty come to an end.
    const u32 gteRegister = input.take() % 32;

    switch (input.take() % 16) {
    case 0: return input.take<u32>();
    case 1: {
        const Op op = input.oneOf(stores);
        const u32 address = takeIoAddress(input);
        return store(op, address, input.take<u32>());
    }
    case 2: return {li(t8, takeIoAddress(input)), iType(input.oneOf(loads), t8, v0, 0)};
    case 3: return store(Op::sw, io::gpuData, input.take<u32>());
    // The mask limits the command in the top byte to 0x1f.
    case 4: return store(Op::sw, io::gpuStatus, input.take<u32>() & 0x1fffffff);
    case 5: {
        const u32 address = io::spu + 2 * input.take();
        return {store(Op::sh, address, input.take<u16>()), lh(v0, 0, t8)};
    }
    case 6: return takeDma(input);
    case 7: return takeCdromCommand(input);
    case 8: return takeSerialTransfer(input);
    case 9: return {li(t9, input.take<u32>()), mtc2(t9, gteRegister), mfc2(v0, gteRegister)};
    case 10: return {li(t9, input.take<u32>()), ctc2(t9, gteRegister)};
    case 11: return gteCommand(input.take<u32>() & 0xfffff);
    // Spins on the branch itself for up to 4080 rounds, to let time pass for the devices.
    case 12: return {li(t7, 16 * input.take()), bne(t7, zero, -1), addiu(t7, t7, -1)};
    case 13: {
        // Taken in its own statement, because the order in which a call's arguments are evaluated
        // is not fixed.
        const u32 address = takeArgument(input);
        return store(Op::sw, address, takeArgument(input));
    }
    default: {
        const u16 table = input.oneOf(tables);
        return takeKernelCall(input, table | input.take());
    }
    }
}
