// Private to the high-level BIOS: every kernel call, by the file that defines it.
//
// A call takes its arguments from a0-a3 and leaves its result, if it has one, in v0. It finds pc
// at ra already, and changes it only to go on elsewhere.
#pragma once

#include <array>

namespace bios {

// The numbers of the trap words that the kernel places.
enum class Trap { dummy, a0Call, b0Call, c0Call, bootstrap, execRet };

// By call number. Null where there is no call.
using CallTable = std::array<void (*)(), 256>;
inline CallTable biosA0;
inline CallTable biosB0;
inline CallTable biosC0;

// Follows Config.hleBios.
void buildCallTables();

// c_library.cpp
void psxBios_abs();
void psxBios_atoi();
void psxBios_labs();
void psxBios_atol();
void psxBios_toupper();
void psxBios_tolower();
void psxBios_rand();
void psxBios_srand();
void psxBios_setjmp();
void psxBios_longjmp();
void psxBios_getchar();
void psxBios_putchar();
void psxBios_puts();
void psxBios_printf();

// card_files.cpp
void psxBios_open();
void psxBios_lseek();
void psxBios_read();
void psxBios_write();
void psxBios_close();
void psxBios_firstfile();
void psxBios_nextfile();
void psxBios_delete();
void psxBios_InitCARD();
void psxBios_StartCARD();
void psxBios_StopCARD();
void psxBios__card_read();
void psxBios__card_write();
void psxBios__new_card();
void psxBios__bu_init();
void psxBios__card_info();
void psxBios__card_load();

// counters_and_pads.cpp
void psxBios_SetRCnt();
void psxBios_GetRCnt();
void psxBios_StartRCnt();
void psxBios_StopRCnt();
void psxBios_ResetRCnt();
void psxBios_InitPAD();
void psxBios_StartPAD();
void psxBios_StopPAD();
void psxBios_PAD_init();
void psxBios_PAD_dr();

// events.cpp
void psxBios_DeliverEvent();
void psxBios_UnDeliverEvent();
void psxBios_OpenEvent();
void psxBios_TestEvent();
void psxBios_WaitEvent();
void psxBios_EnableEvent();
void psxBios_DisableEvent();
void psxBios_CloseEvent();

// exceptions.cpp
void psxBios_ReturnFromException();
void psxBios_ResetEntryInt();
void psxBios_HookEntryInt();
void psxBios_SysEnqIntRP();
void psxBios_SysDeqIntRP();
void psxBios_ChangeClearRCnt();
void psxBios_ChangeClearPad();
void psxBios_GetC0Table();
void psxBios_GetB0Table();

// gpu_calls.cpp
void psxBios_GPU_dw();
void psxBios_mem2vram();
void psxBios_SendGPU();
void psxBios_GPU_cw();
void psxBios_GPU_cwb();
void psxBios_GPU_SendPackets();
void psxBios_sys_a0_4c();
void psxBios_GPU_GetGPUStatus();

// heap.cpp
void psxBios_InitHeap();
void psxBios_malloc();

// programs.cpp
void psxBios_Load();
void psxBios_Exec();
void psxBios_LoadExec();
void psxBios_FlushCache();
void psxBios__96_init();
void psxBios__96_remove();
void hleBootstrap();
void hleExecRet();

// strings.cpp
void psxBios_strcat();
void psxBios_strncat();
void psxBios_strcmp();
void psxBios_strncmp();
void psxBios_strcpy();
void psxBios_strncpy();
void psxBios_strlen();
void psxBios_strchr();
void psxBios_strrchr();
void psxBios_strpbrk();
void psxBios_strspn();
void psxBios_strcspn();
void psxBios_strtok();
void psxBios_strstr();
void psxBios_bcopy();
void psxBios_bzero();
void psxBios_memmove();
void psxBios_memset();
void psxBios_memcmp();
void psxBios_memchr();
void psxBios_index();
void psxBios_rindex();
void psxBios_bcmp();
void psxBios_memcpy();

// threads.cpp
void psxBios_OpenTh();
void psxBios_CloseTh();
void psxBios_ChangeTh();

} // namespace bios
