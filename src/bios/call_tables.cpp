// From a trap word to a kernel call. The guest jumps to 0xa0, 0xb0 or 0xc0 with the call's number
// in t1.
#include "bios/calls.h"
#include "bios/kernel.h"
#include "common/config.h"
#include "core/upcalls.h"

namespace bios {
namespace {

// One slot of a call table. As number is a u8 and a CallTable has 256 slots, no entry can index
// past the end.
struct Entry {
    u8 number;
    void (*call)();
};

// Order does not matter, because build places each entry by its number. If a number were listed
// twice, the later entry would win.
constexpr Entry callsA0[] = {
    {0x00, psxBios_open},       {0x01, psxBios_lseek},
    {0x02, psxBios_read},       {0x03, psxBios_write},
    {0x04, psxBios_close},      {0x0e, psxBios_abs},
    {0x0f, psxBios_labs},       {0x10, psxBios_atoi},
    {0x11, psxBios_atol},       {0x13, psxBios_setjmp},
    {0x14, psxBios_longjmp},    {0x15, psxBios_strcat},
    {0x16, psxBios_strncat},    {0x17, psxBios_strcmp},
    {0x18, psxBios_strncmp},    {0x19, psxBios_strcpy},
    {0x1a, psxBios_strncpy},    {0x1b, psxBios_strlen},
    {0x1c, psxBios_index},      {0x1d, psxBios_rindex},
    {0x1e, psxBios_strchr},     {0x1f, psxBios_strrchr},
    {0x20, psxBios_strpbrk},    {0x21, psxBios_strspn},
    {0x22, psxBios_strcspn},    {0x23, psxBios_strtok},
    {0x24, psxBios_strstr},     {0x25, psxBios_toupper},
    {0x26, psxBios_tolower},    {0x27, psxBios_bcopy},
    {0x28, psxBios_bzero},      {0x29, psxBios_bcmp},
    {0x2a, psxBios_memcpy},     {0x2b, psxBios_memset},
    {0x2c, psxBios_memmove},    {0x2d, psxBios_memcmp},
    {0x2e, psxBios_memchr},     {0x2f, psxBios_rand},
    {0x30, psxBios_srand},      {0x33, psxBios_malloc},
    {0x39, psxBios_InitHeap},   {0x3b, psxBios_getchar},
    {0x3c, psxBios_putchar},    {0x42, psxBios_Load},
    {0x43, psxBios_Exec},       {0x44, psxBios_FlushCache},
    {0x46, psxBios_GPU_dw},     {0x47, psxBios_mem2vram},
    {0x48, psxBios_SendGPU},    {0x49, psxBios_GPU_cw},
    {0x4a, psxBios_GPU_cwb},    {0x4b, psxBios_GPU_SendPackets},
    {0x4c, psxBios_sys_a0_4c},  {0x4d, psxBios_GPU_GetGPUStatus},
    {0x51, psxBios_LoadExec},   {0x70, psxBios__bu_init},
    {0x71, psxBios__96_init},   {0x72, psxBios__96_remove},
    {0xab, psxBios__card_info}, {0xac, psxBios__card_load},
};

// The file calls at 0x32 to 0x36 are the same functions as 0x00 to 0x04 of the A0 table, so a file
// opened through one table can be read or closed through the other.
constexpr Entry callsB0[] = {
    {0x02, psxBios_SetRCnt},
    {0x03, psxBios_GetRCnt},
    {0x04, psxBios_StartRCnt},
    {0x05, psxBios_StopRCnt},
    {0x06, psxBios_ResetRCnt},
    {0x07, psxBios_DeliverEvent},
    {0x08, psxBios_OpenEvent},
    {0x09, psxBios_CloseEvent},
    {0x0a, psxBios_WaitEvent},
    {0x0b, psxBios_TestEvent},
    {0x0c, psxBios_EnableEvent},
    {0x0d, psxBios_DisableEvent},
    {0x0e, psxBios_OpenTh},
    {0x0f, psxBios_CloseTh},
    {0x10, psxBios_ChangeTh},
    {0x12, psxBios_InitPAD},
    {0x13, psxBios_StartPAD},
    {0x14, psxBios_StopPAD},
    {0x15, psxBios_PAD_init},
    {0x16, psxBios_PAD_dr},
    {0x17, psxBios_ReturnFromException},
    {0x18, psxBios_ResetEntryInt},
    {0x19, psxBios_HookEntryInt},
    {0x20, psxBios_UnDeliverEvent},
    {0x32, psxBios_open},
    {0x33, psxBios_lseek},
    {0x34, psxBios_read},
    {0x35, psxBios_write},
    {0x36, psxBios_close},
    {0x3c, psxBios_getchar},
    {0x42, psxBios_firstfile},
    {0x43, psxBios_nextfile},
    {0x45, psxBios_delete},
    {0x4a, psxBios_InitCARD},
    {0x4b, psxBios_StartCARD},
    {0x4c, psxBios_StopCARD},
    {0x4e, psxBios__card_write},
    {0x4f, psxBios__card_read},
    {0x50, psxBios__new_card},
    {0x56, psxBios_GetC0Table},
    {0x57, psxBios_GetB0Table},
    {0x5b, psxBios_ChangeClearPad},
};

constexpr Entry callsC0[] = {
    {0x02, psxBios_SysEnqIntRP},
    {0x03, psxBios_SysDeqIntRP},
    {0x0a, psxBios_ChangeClearRCnt},
};

// Fills the numbers that have no entry while Config.hleBios is set. It leaves v0 as the guest had
// it, so the caller gets no error value.
void psxBios_dummy() {}

void build(CallTable& table, std::span<const Entry> entries) {
    // Every slot is overwritten first, so nothing survives from an earlier build made under the
    // other setting of Config.hleBios.
    table.fill(Config.hleBios ? psxBios_dummy : nullptr);
    if (!Config.hleBios)
        return;
    for (const auto [number, call] : entries)
        table[number] = call;
}

void dispatch(const CallTable& table) {
    // This comes before the call so that a call which sets pc itself keeps its destination; done
    // afterwards, it would undo that jump.
    pc = ra;
    // The guest may leave anything in t1, so the remainder keeps the index inside the table: 0x133
    // selects slot 0x33. A null slot just returns to the caller.
    if (const auto call = table[psxRegs->gpr[reg::t1] % table.size()])
        call();
}

// clang-format off
void hleDummy() { pc = ra; }
// The trap word has already chosen the table by choosing the handler, so t1 is needed only for the
// slot.
void hleA0()    { dispatch(biosA0); }
void hleB0()    { dispatch(biosB0); }
void hleC0()    { dispatch(biosC0); }
// clang-format on

} // namespace

// Config.hleBios is read only while building, so this has to run again whenever the flag changes,
// as psxBiosRestoreState does.
void buildCallTables() {
    // The three builds must precede the single assignments below, which their fill would otherwise
    // erase.
    build(biosA0, callsA0);
    build(biosB0, callsB0);
    build(biosC0, callsC0);

    // Console output is entered under either kernel.
    biosA0[0x3e] = biosB0[0x3f] = psxBios_puts;
    // The same number means different calls in different tables: 0x3f is printf here but puts in
    // B0.
    biosA0[0x3f] = psxBios_printf;
    biosB0[0x3d] = psxBios_putchar;
}

} // namespace bios

// In the order of bios::Trap.
const std::array<HleHandler, 256> psxHLEt = {
    bios::hleDummy, bios::hleA0, bios::hleB0, bios::hleC0, bios::hleBootstrap, bios::hleExecRet,
};
