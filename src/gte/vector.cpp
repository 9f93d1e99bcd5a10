// The commands for general matrix and vector arithmetic: the only ones with options.
#include "gte/gte.h"
#include "gte/stages.h"

using namespace gte;

namespace {

struct CommandWord {
    u32 word;

    bool lm() const { return bitField(word, 10, 1); } // IR1 to IR3 are kept from being negative.
    u32 cv() const { return bitField(word, 13, 2); }  // The added vector.
    u32 v() const { return bitField(word, 15, 2); }   // The multiplied vector.
    u32 mx() const { return bitField(word, 17, 2); }  // The matrix.
    bool sf() const { return bitField(word, 19, 1); } // Products are in fixed point.

    s32 scale(s32 product) const { return product >> (sf() ? fractionBits : 0); }
};

// Values 0 to 2 of mx and cv choose among three like groups of control registers.
constexpr u32 groupSize = L11L12 - R11R12;
constexpr u32 noGroup = 3;
constexpr u32 irVector = 3; // Values 0 to 2 of v choose a vertex.

template <typename Steps>
void runWithOptions(u32 word, Steps steps) {
    psxRegs->code = word;
    runCommand([=] { steps(CommandWord{word}); });
}

Vector selectedProduct(CommandWord command) {
    if (command.mx() == noGroup)
        return {};
    const Vector v = command.v() == irVector
                         ? perChannel([](u32 i) { return lowHalf(data(IR1 + i)); })
                         : vertex(command.v());
    return multiply(R11R12 + groupSize * command.mx(), v);
}

Vector selectedOffset(CommandWord command) {
    return command.cv() == noGroup ? Vector{} : controlVector(TRX + groupSize * command.cv());
}

// The sum wraps, and FLAG tells which way it left 32 bits.
s32 addWithOverflowTest(s32 a, s32 b, u32 channel) {
    s32 sum;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]]
        control(FLAG) |= a < 0 ? flagMacUnderflow(channel) : flagMacOverflow(channel);
    return sum;
}

// The IR vector times IR0.
Vector scaledIr(CommandWord command) {
    const Vector ir = dataVector(IR1);
    return perChannel([&](u32 i) { return command.scale(wrappingProduct(ir[i], data(IR0))); });
}

} // namespace

void gteMVMVA(u32 word) {
    runWithOptions(word, [](CommandWord command) {
        const Vector product = selectedProduct(command);
        const Vector offset = selectedOffset(command);
        const Vector mac = perChannel(
            [&](u32 i) { return addWithOverflowTest(command.scale(product[i]), offset[i], i); });
        storeResult(mac, command.lm() ? irPositive : irSigned);
    });
}

void gteSQR(u32 word) {
    runWithOptions(word, [](CommandWord command) {
        const Vector ir = dataVector(IR1);
        storeResult(perChannel([&](u32 i) { return command.scale(wrappingProduct(ir[i], ir[i])); }),
                    irPositive);
    });
}

// The cross product of the rotation matrix's diagonal and the IR vector.
void gteOP(u32 word) {
    runWithOptions(word, [](CommandWord command) {
        const Vector diagonal = perChannel([](u32 i) { return matrixElement(R11R12, i, i); });
        const Vector ir = dataVector(IR1);
        const Vector mac = perChannel([&](u32 i) {
            const u32 j = (i + 1) % 3;
            const u32 k = (i + 2) % 3;
            return command.scale(wrappingDifference(wrappingProduct(diagonal[j], ir[k]),
                                                    wrappingProduct(diagonal[k], ir[j])));
        });
        storeResult(mac, irSigned);
    });
}

void gteGPF(u32 word) {
    runWithOptions(word,
                   [](CommandWord command) { storeColourResult(scaledIr(command), irSigned); });
}

void gteGPL(u32 word) {
    runWithOptions(word, [](CommandWord command) {
        const Vector step = scaledIr(command);
        storeColourResult(perChannel([&](u32 i) { return wrappingSum(data(MAC1 + i), step[i]); }),
                          irSigned);
    });
}
