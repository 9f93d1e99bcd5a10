/*
 * Keeps the events as a table of control blocks that move between four states. A handle holds the
 * class index in its low byte and the spec index in the next; calls that name a class and a spec
 * build it with handleOf, and blockOf turns it into a block. Opening leaves an event disabled, and
 * it must be enabled before a delivery has any effect. A delivery then runs the handler or leaves
 * a mark, which TestEvent takes back.
 */
#include "bios/events.h"

#include "bios/callbacks.h"
#include "bios/calls.h"
#include "bios/kernel.h"
#include "core/memory.h"

#include <algorithm>

namespace bios {
namespace {

enum class EventStatus : u32 {
    // Has to be 0, because closeAllEvents fills the table with zeroed blocks.
    closed = 0,
    disabled = 0x1000,
    enabled = 0x2000,
    delivered = 0x4000,
};

constexpr u32 modeCallsHandler = 0x1000;
constexpr u32 modePolled = 0x2000;

struct EventControlBlock {
    u32 desc; // Unused.
    EventStatus status;
    u32 mode;
    u32 handler;
};

// The groups of classes, in the order of the tables.
enum : u32 { HwEV, EvEV, RcEV, UeEV, SwEV, ThEV, groupCount };
constexpr u32 classesPerGroup = 32;
// 192 classes, so that an index fits the low byte of a handle.
constexpr u32 classCount = groupCount * classesPerGroup;
constexpr u32 blocksPerClass = 32;
constexpr u32 eventTablesAddress = 0xbfc01000;

std::span<EventControlBlock> Event() {
    return alignedSpan<EventControlBlock>(guestPatchable(eventTablesAddress))
        .first(classCount * blocksPerClass);
}

u32 classIndex(u32 eventClass) {
    const u32 group = bitField(eventClass, 24, 4);
    // 0xf2000003 gives 2 * 32 + 3 = 67. Groups 6 to 14 give 192 or more, which handleOf rejects.
    return (group == 0xf ? ThEV : group) * classesPerGroup + eventClass % classesPerGroup;
}

// Specs are single bits, but for two.
u32 specIndex(u32 spec) {
    if (spec == 0x301)
        return 16;
    if (spec == 0x302)
        return 17;
    // 0x0004 gives 2 and 0x8000 gives 15, which leaves 16 and 17 free for the two exceptions.
    return spec & 0xffff ? std::countr_zero(spec) : 0;
}

// callFailed, which has no block, for a class outside the groups.
u32 handleOf(u32 eventClass, u32 spec) {
    const u32 index = classIndex(eventClass);
    return index < classCount ? index | specIndex(spec) << 8 : callFailed;
}

// Null outside the tables.
EventControlBlock* blockOf(u32 handle) {
    // Handle 0x143 is class index 67 and spec index 1, so block 67 * 32 + 1 = 2145. callFailed
    // gives 8415, past the 6144 blocks, and so null.
    const u32 index = bitField(handle, 0, 8) * blocksPerClass + bitField(handle, 8, 8);
    return index < Event().size() ? &Event()[index] : nullptr;
}

EventControlBlock* blockWithStatus(u32 handle, EventStatus status) {
    EventControlBlock* const block = blockOf(handle);
    return block && block->status == status ? block : nullptr;
}

void setStatus(EventStatus status) {
    if (EventControlBlock* const block = blockOf(a0))
        block->status = status;
    v0 = 1;
}

} // namespace

void closeAllEvents() {
    std::ranges::fill(Event(), EventControlBlock{});
}

void deliverEvent(u32 eventClass, u32 spec) {
    auto* const block = blockWithStatus(handleOf(eventClass, spec), EventStatus::enabled);
    if (!block)
        return;
    if (block->mode != modeCallsHandler) {
        // A second delivery before the guest has tested finds no enabled block and is lost.
        block->status = EventStatus::delivered;
        return;
    }
    // The handler is guest code and changes both registers, while the caller still needs them.
    const u32 returnAddress = ra;
    const u32 resume = pc;
    psxBiosRunCallback(block->handler);
    ra = returnAddress;
    pc = resume;
}

void runInterruptHandler(u32 eventClass) {
    // Nothing is kept here, as serveInterrupt has saved the registers beforehand.
    if (auto* block = blockWithStatus(handleOf(eventClass, specInterrupt), EventStatus::enabled))
        psxBiosRunCallback(block->handler);
}

void psxBios_DeliverEvent() {
    deliverEvent(a0, a1);
}

void psxBios_UnDeliverEvent() {
    auto* const block = blockWithStatus(handleOf(a0, a1), EventStatus::delivered);
    if (block && block->mode == modePolled)
        block->status = EventStatus::enabled;
}

void psxBios_OpenEvent() {
    v0 = handleOf(a0, a1);
    if (EventControlBlock* const block = blockOf(v0))
        *block = {block->desc, EventStatus::disabled, a2, a3};
}

void psxBios_TestEvent() {
    EventControlBlock* const block = blockWithStatus(a0, EventStatus::delivered);
    // Testing uses up the delivery, so the next test gives 0 until another one comes.
    if (block)
        block->status = EventStatus::enabled;
    v0 = block != nullptr;
}

// WaitEvent need not wait: whatever a call starts has finished when it returns.
// clang-format off
void psxBios_WaitEvent()    { setStatus(EventStatus::enabled); }
// This also wipes out a delivery that has not been tested yet.
void psxBios_EnableEvent()  { setStatus(EventStatus::enabled); }
void psxBios_DisableEvent() { setStatus(EventStatus::disabled); }
void psxBios_CloseEvent()   { setStatus(EventStatus::closed); }
// clang-format on

} // namespace bios
