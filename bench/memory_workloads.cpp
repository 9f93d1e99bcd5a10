// Guest loads and stores, as translated code calls them.
#include "bench/workload.h"
#include "bus/accessors.h"
#include "core/translation_slots.h"
#include "support/test_machine.h"

namespace {

// Stand-ins for the overhead runs.
[[gnu::noinline]] u32 noLoad(u32 address) {
    return address;
}

[[gnu::noinline]] void noStore(u32, u32) {}

template <auto accessor>
u64 access(u32 repeats) {
    const TestMachine machine(Core::recompiler);
    mapTranslationSlots();
    volatile auto call = accessor;
    const u32 count = 1000 * repeats;
    for (u32 i = 0; i < count; ++i) {
        // An accessor that accepts a lone address is a load; any other also gets the counter as
        // the value to store. One repeat walks 4000 bytes.
        if constexpr (std::is_invocable_v<decltype(accessor), u32>)
            call(0x80100000 + 4 * i);
        else
            call(0x80100000 + 4 * i, i);
    }
    return count;
}

const AddWorkload load({"load", "a load from RAM, inside the accessor", 9, access<psxMemRead32>,
                        access<noLoad>});
const AddWorkload store({"store", "a store to RAM, inside the accessor", 16, access<psxMemWrite32>,
                         access<noStore>});

} // namespace
