// Coprocessor instructions. Those that only move a word are inline; the rest call the GTE, which
// works on the register file.
#include "gte/gte.h"
#include "recompiler/block_compiler.h"
#include "recompiler/constants.h"
#include "recompiler/conventions.h"
#include "recompiler/emitters.h"
#include "recompiler/register_cache.h"

namespace recompiler {
namespace {

using arm::r0;
using arm::r1;

// Passes as many as the function takes of the instruction word and the address after it.
template <typename... Arguments>
void callGte(void (*function)(Arguments...)) {
    regFlushAll();
    if constexpr (sizeof...(Arguments) >= 1)
        emitLoadConstant(r0, current().word);
    if constexpr (sizeof...(Arguments) >= 2)
        emitLoadConstant(r1, pc);
    emitCall(function);
}

} // namespace

// popModeStack, inline.
void recRFE() {
    arm::mvn(r1, arm::imm(0x0f));
    arm::ldr(r0, regsBase, field::cp0(cop0::status));
    arm::and_(r1, r0, r1);
    arm::and_(r0, r0, arm::imm(0x3c));
    arm::orr(r0, r1, {r0, arm::Shift::lsr, 2u});
    arm::str(r0, regsBase, field::cp0(cop0::status));
}

// clang-format off
// Unlike the interpreter's, a write to Status or Cause is a plain store and tests no interrupt.
void recMFC0()  { emitMoveFromField(current().rt(), field::cp0(current().rd())); }
void recMTC0()  { emitMoveToField(current().rt(), field::cp0(current().rd())); }
void recCFC2()  { emitMoveFromField(current().rt(), field::cp2Control(current().rd())); }
void recCTC2()  { emitMoveToField(current().rt(), field::cp2Control(current().rd())); }

void recMFC2()  { callGte(gteMFC2); }
void recMTC2()  { callGte(gteMTC2); }
void recLWC2()  { callGte(gteLWC2); }
void recSWC2()  { callGte(gteSWC2); }

void recRTPS()  { callGte(gteRTPS); }
void recRTPT()  { callGte(gteRTPT); }
void recNCLIP() { callGte(gteNCLIP); }
void recAVSZ3() { callGte(gteAVSZ3); }
void recAVSZ4() { callGte(gteAVSZ4); }
void recNCS()   { callGte(gteNCS); }
void recNCT()   { callGte(gteNCT); }
void recNCCS()  { callGte(gteNCCS); }
void recNCCT()  { callGte(gteNCCT); }
void recNCDS()  { callGte(gteNCDS); }
void recNCDT()  { callGte(gteNCDT); }
void recCC()    { callGte(gteCC); }
void recCDP()   { callGte(gteCDP); }
void recDCPL()  { callGte(gteDCPL); }
void recDPCS()  { callGte(gteDPCS); }
void recDPCT()  { callGte(gteDPCT); }
void recINTPL() { callGte(gteINTPL); }
void recOP()    { callGte(gteOP); }
void recMVMVA() { callGte(gteMVMVA); }
void recSQR()   { callGte(gteSQR); }
void recGPF()   { callGte(gteGPF); }
void recGPL()   { callGte(gteGPL); }
// clang-format on

} // namespace recompiler
