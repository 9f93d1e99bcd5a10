// Every instruction that does not end a block, and the opcode tables. Nothing here raises an
// overflow, address or reserved-instruction exception: games do not rely on them.
#include "bus/accessors.h"
#include "bus/exceptions.h"
#include "gte/gte.h"
#include "interpreter/execution.h"
#include "interpreter/interpreter.h"

using namespace interpreter;

namespace {

void setRd(u32 value) {
    setRegister(current().rd(), value);
}

void setRt(u32 value) {
    setRegister(current().rt(), value);
}

// The low half goes to lo and the high half to hi: 0xffffffff times itself, unsigned, is
// 0xfffffffe00000001, which leaves lo 1 and hi 0xfffffffe.
void setHiLo(u64 product) {
    psxRegs->lo = static_cast<u32>(product);
    psxRegs->hi = static_cast<u32>(product >> 32);
}

s32 asSigned(u32 value) {
    return static_cast<s32>(value);
}

// Shifted as a signed value so that the sign bit fills the top: 0x80000000 by 4 gives 0xf8000000,
// not 0x08000000.
u32 shiftArithmetic(u32 value, u32 amount) {
    return static_cast<u32>(asSigned(value) >> amount);
}

// Only the low five bits of rs count, so 33 shifts by 1. In C++ a shift of a u32 by 32 or more is
// undefined.
u32 rsShiftAmount() {
    return rsValue() % 32;
}

u32 effectiveAddress() {
    return rsValue() + current().signedImm();
}

// Marks readDevice for IdleLoop, which must not skip turns of a loop that polls a device. The |=
// keeps the mark when a later load in the same block reads RAM. Stores and unaligned accesses use
// effectiveAddress alone, since IdleLoop turns down a loop that holds one.
u32 loadAddress() {
    const u32 address = effectiveAddress();
    readDevice |= isIoRegister(address);
    return address;
}

// clang-format off
void psxNULL()  {}
void psxBREAK() {}

void psxADDU()  { setRd(rsValue() + rtValue()); }
void psxSUBU()  { setRd(rsValue() - rtValue()); }
void psxAND()   { setRd(rsValue() & rtValue()); }
void psxOR()    { setRd(rsValue() | rtValue()); }
void psxXOR()   { setRd(rsValue() ^ rtValue()); }
void psxNOR()   { setRd(~(rsValue() | rtValue())); }
void psxSLT()   { setRd(asSigned(rsValue()) < asSigned(rtValue())); }
void psxSLTU()  { setRd(rsValue() < rtValue()); }

void psxADDIU() { setRt(rsValue() + current().signedImm()); }
void psxSLTI()  { setRt(asSigned(rsValue()) < asSigned(current().signedImm())); }
// The immediate is sign-extended, then compared as unsigned: 0xffff becomes 0xffffffff, and every
// other value of rs is below it.
void psxSLTIU() { setRt(rsValue() < current().signedImm()); }
void psxANDI()  { setRt(rsValue() & current().imm()); }
void psxORI()   { setRt(rsValue() | current().imm()); }
void psxXORI()  { setRt(rsValue() ^ current().imm()); }
void psxLUI()   { setRt(current().imm() << 16); }

void psxSLL()   { setRd(rtValue() << current().sa()); }
void psxSRL()   { setRd(rtValue() >> current().sa()); }
void psxSRA()   { setRd(shiftArithmetic(rtValue(), current().sa())); }
void psxSLLV()  { setRd(rtValue() << rsShiftAmount()); }
void psxSRLV()  { setRd(rtValue() >> rsShiftAmount()); }
void psxSRAV()  { setRd(shiftArithmetic(rtValue(), rsShiftAmount())); }

// Widened to 64 bits before the product, or the high half would be lost. 0xffffffff times 1 is -1
// here and sets hi to 0xffffffff, while psxMULTU sets it to 0.
void psxMULT()  { setHiLo(static_cast<u64>(s64{asSigned(rsValue())} * asSigned(rtValue()))); }
void psxMULTU() { setHiLo(u64{rsValue()} * rtValue()); }
void psxMFHI()  { setRd(psxRegs->hi); }
void psxMFLO()  { setRd(psxRegs->lo); }
void psxMTHI()  { psxRegs->hi = rsValue(); }
void psxMTLO()  { psxRegs->lo = rsValue(); }

// A load into register 0 still reads: an I/O register may care.
void psxLB()    { setRt(psxMemReadS8(loadAddress())); }
void psxLBU()   { setRt(psxMemRead8(loadAddress())); }
void psxLH()    { setRt(psxMemReadS16(loadAddress())); }
void psxLHU()   { setRt(psxMemRead16(loadAddress())); }
void psxLW()    { setRt(psxMemRead32(loadAddress())); }
void psxSB()    { psxMemWrite8(effectiveAddress(), rtValue()); }
void psxSH()    { psxMemWrite16(effectiveAddress(), rtValue()); }
void psxSW()    { psxMemWrite32(effectiveAddress(), rtValue()); }

void psxLWC2()  { gteLWC2(psxRegs->code, psxRegs->pc); }
void psxSWC2()  { gteSWC2(psxRegs->code, psxRegs->pc); }

// The unaligned accesses, by the low two bits of the address: how far the moved bytes shift, and
// which bytes of the destination stay.
constexpr u32 int_LWL_SHIFT[4] = {24,         16,         8,          0};
// A mask keeps just the bits that the shift for the same lane leaves empty, so the two must change
// together: LWL in lane 0 shifts by 24, which fills the top byte, and keeps 0x00ffffff.
constexpr u32 int_LWL_MASK[4]  = {0x00ffffff, 0x0000ffff, 0x000000ff, 0x00000000};
constexpr u32 int_LWR_SHIFT[4] = {0,          8,          16,         24};
constexpr u32 int_LWR_MASK[4]  = {0x00000000, 0xff000000, 0xffff0000, 0xffffff00};
constexpr u32 int_SWL_SHIFT[4] = {24,         16,         8,          0};
constexpr u32 int_SWL_MASK[4]  = {0xffffff00, 0xffff0000, 0xff000000, 0x00000000};
constexpr u32 int_SWR_SHIFT[4] = {0,          8,          16,         24};
constexpr u32 int_SWR_MASK[4]  = {0x00000000, 0x000000ff, 0x0000ffff, 0x00ffffff};
// clang-format on

struct UnalignedAccess {
    // The initialisers run in declaration order, and the later ones need those above. Making the
    // object already reads the aligned word, so SWL and SWR read memory before they write it.
    u32 address = effectiveAddress();
    u32 lane = address % 4;
    u32 word = psxMemRead32(address - lane);

    void store(u32 value) const { psxMemWrite32(address - lane, value); }
};

void psxSYSCALL() {
    // pc has already passed the instruction; stepping back gives psxException the address of the
    // SYSCALL itself.
    psxRegs->pc -= 4;
    psxException(causeSyscall, branch);
}

void psxMFC0() {
    setRt(psxRegs->cp0[current().rd()]);
}

void psxMTC0() {
    const u32 number = current().rd();
    // The guest cannot raise a hardware interrupt by writing Cause: those bits are stored as 0
    // whatever rt holds.
    psxRegs->cp0[number] = number == cop0::cause ? rtValue() & ~causeHardwareInterrupts : rtValue();
    // Either write can make a software interrupt due, Cause by requesting it and Status by
    // allowing it. The test comes after the store because it reads both registers back.
    if (number == cop0::status || number == cop0::cause)
        psxTestSWInts();
}

void psxRFE() {
    psxRegs->cp0[cop0::status] = popModeStack(psxRegs->cp0[cop0::status]);
}

void moveGteRegister(Instruction move) {
    switch (CopOp{move.rs()}) {
    case CopOp::mfc: return gteMFC2(move.word);
    case CopOp::cfc: return gteCFC2(move.word);
    case CopOp::mtc: return gteMTC2(move.word);
    case CopOp::ctc: return gteCTC2(move.word);
    default: return;
    }
}

void psxCOP2() {
    const u32 word = psxRegs->code;
    using enum GteFunct;
    switch (GteFunct{current().funct()}) {
    case move: return moveGteRegister(current());
    case rtps: return gteRTPS();
    case nclip: return gteNCLIP();
    case op: return gteOP(word);
    case dpcs: return gteDPCS();
    case intpl: return gteINTPL();
    case mvmva: return gteMVMVA(word);
    case ncds: return gteNCDS();
    case cdp: return gteCDP();
    case ncdt: return gteNCDT();
    case nccs: return gteNCCS();
    case cc: return gteCC();
    case ncs: return gteNCS();
    case nct: return gteNCT();
    case sqr: return gteSQR(word);
    case dcpl: return gteDCPL();
    case dpct: return gteDPCT();
    case avsz3: return gteAVSZ3();
    case avsz4: return gteAVSZ4();
    case rtpt: return gteRTPT();
    case gpf: return gteGPF(word);
    case gpl: return gteGPL(word);
    case ncct: return gteNCCT();
    }
}

// Instructions that differ from another only in what is not emulated.
constexpr Handler psxADD = psxADDU;
constexpr Handler psxSUB = psxSUBU;
constexpr Handler psxADDI = psxADDIU;
constexpr Handler psxCFC0 = psxMFC0;
constexpr Handler psxCTC0 = psxMTC0;

// clang-format off
constexpr Handler psxSPC[64] = {
    psxSLL,  psxNULL,  psxSRL,  psxSRA,  psxSLLV,    psxNULL,  psxSRLV, psxSRAV,
    psxJR,   psxJALR,  psxNULL, psxNULL, psxSYSCALL, psxBREAK, psxNULL, psxNULL,
    psxMFHI, psxMTHI,  psxMFLO, psxMTLO, psxNULL,    psxNULL,  psxNULL, psxNULL,
    psxMULT, psxMULTU, psxDIV,  psxDIVU, psxNULL,    psxNULL,  psxNULL, psxNULL,
    psxADD,  psxADDU,  psxSUB,  psxSUBU, psxAND,     psxOR,    psxXOR,  psxNOR,
    psxNULL, psxNULL,  psxSLT,  psxSLTU, psxNULL,    psxNULL,  psxNULL, psxNULL,
    psxNULL, psxNULL,  psxNULL, psxNULL, psxNULL,    psxNULL,  psxNULL, psxNULL,
    psxNULL, psxNULL,  psxNULL, psxNULL, psxNULL,    psxNULL,  psxNULL, psxNULL,
};

constexpr Handler psxREG[32] = {
    psxBLTZ,   psxBGEZ,   psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL,
    psxNULL,   psxNULL,   psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL,
    psxBLTZAL, psxBGEZAL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL,
    psxNULL,   psxNULL,   psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL,
};

// Picked by rs alone: funct is not looked at, so any coprocessor 0 instruction with rs 16 runs as
// RFE.
constexpr Handler psxCP0[32] = {
    psxMFC0, psxNULL, psxCFC0, psxNULL, psxMTC0, psxNULL, psxCTC0, psxNULL,
    psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL,
    psxRFE,  psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL,
    psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL, psxNULL,
};

// The field widths keep these lookups in range: six bits for 64 slots, five for 32. No slot is
// tested before the call, so an unused one must hold psxNULL and not a null pointer.
void psxSPECIAL() { psxSPC[current().funct()](); }
void psxREGIMM()  { psxREG[current().rt()](); }
void psxCOP0()    { psxCP0[current().rs()](); }

} // namespace

constexpr Handler interpreter::psxBSC[64] = {
    psxSPECIAL, psxREGIMM, psxJ,    psxJAL,   psxBEQ,  psxBNE,  psxBLEZ, psxBGTZ,
    psxADDI,    psxADDIU,  psxSLTI, psxSLTIU, psxANDI, psxORI,  psxXORI, psxLUI,
    psxCOP0,    psxNULL,   psxCOP2, psxNULL,  psxNULL, psxNULL, psxNULL, psxNULL,
    psxNULL,    psxNULL,   psxNULL, psxNULL,  psxNULL, psxNULL, psxNULL, psxNULL,
    psxLB,      psxLH,     psxLWL,  psxLW,    psxLBU,  psxLHU,  psxLWR,  psxNULL,
    psxSB,      psxSH,     psxSWL,  psxSW,    psxNULL, psxNULL, psxSWR,  psxNULL,
    psxNULL,    psxNULL,   psxLWC2, psxNULL,  psxNULL, psxNULL, psxNULL, psxNULL,
    psxNULL,    psxNULL,   psxSWC2, psxHLE,   psxNULL, psxNULL, psxNULL, psxNULL,
};
// clang-format on

void psxLWL() {
    const UnalignedAccess at;
    // With rt 0xaabbccdd, memory word 0x44332211 and lane 1, the kept 0x0000ccdd joins 0x22110000
    // to make 0x2211ccdd.
    setRt((rtValue() & int_LWL_MASK[at.lane]) | at.word << int_LWL_SHIFT[at.lane]);
}

void psxLWR() {
    const UnalignedAccess at;
    // The values used for LWL give 0xaa443322 here. An LWR at an unaligned address and an LWL
    // three bytes further on fill rt between them, since each keeps the bytes that the other
    // brings.
    setRt((rtValue() & int_LWR_MASK[at.lane]) | at.word >> int_LWR_SHIFT[at.lane]);
}

void psxSWL() {
    const UnalignedAccess at;
    // The other way round, the high bytes of rt go to the low end of the word: in lane 1, rt
    // 0xaabbccdd over 0x44332211 stores 0x4433aabb.
    at.store((at.word & int_SWL_MASK[at.lane]) | rtValue() >> int_SWL_SHIFT[at.lane]);
}

void psxSWR() {
    const UnalignedAccess at;
    // The low bytes of rt go to the high end: the same values store 0xbbccdd11.
    at.store((at.word & int_SWR_MASK[at.lane]) | rtValue() << int_SWR_SHIFT[at.lane]);
}

void psxDIV() {
    const s32 dividend = asSigned(rsValue());
    const s32 divisor = asSigned(rtValue());
    if (divisor == -1) {
        // Negated unsigned: the most negative dividend would trap the host.
        psxRegs->lo = 0 - rsValue();
        psxRegs->hi = 0;
    } else if (divisor != 0) {
        psxRegs->lo = static_cast<u32>(dividend / divisor);
        // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 by 2
        // leaves lo -3 and hi -1. A divisor of 0 reaches neither branch, so lo and hi keep their
        // old values.
        psxRegs->hi = static_cast<u32>(dividend % divisor);
    }
}

void psxDIVU() {
    const u32 dividend = rsValue();
    if (const u32 divisor = rtValue()) {
        psxRegs->lo = dividend / divisor;
        psxRegs->hi = dividend % divisor;
    }
}

void psxTestSWInts() {
    const u32 status = psxRegs->cp0[cop0::status];
    const u32 cause = psxRegs->cp0[cop0::cause];
    // Request and enable bits share positions in Cause and Status, so one AND pairs them. If the
    // interrupt is not allowed yet, the request stays in Cause, and a later write to Status can
    // still take it.
    if ((cause & status & causeSoftwareInterrupts) && (status & statusInterruptEnable))
        psxException(cause, branch);
}
