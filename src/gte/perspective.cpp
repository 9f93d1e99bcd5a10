// The commands that project vertices onto the screen, and those that cull and order polygons.
#include "gte/gte.h"
#include "gte/stages.h"

using namespace gte;

namespace {

// OTZ and the SZ registers are unsigned halves; commands leave the upper half as it is.
u16& depth(u32 number) {
    return alignedAt<u16>(reinterpret_cast<u8*>(&data(number)));
}

u16 limitToDepth(s32 value) {
    return limit(value, 0, 0xffff, flagDepthLimited);
}

// H / z in 16.16 fixed point, at most 2.0.
s32 projectionFactor(u32 z) {
    const u32 distance = control(H) & 0xffff;
    // As z is below 0x10000, the truncated quotient is above 2.0 whenever the exact one is.
    if (z == 0 || distance > 2 * z) [[unlikely]] {
        control(FLAG) |= flagDivideLimited;
        return 0x20000;
    }
    return (distance << 16) / z;
}

u32 screenCoordinate(u32 offset, s32 position, s32 factor, u32 flag) {
    const s64 exact = whole(control(offset)) + s64{position} * factor; // At most 34 bits.
    return limit(static_cast<s32>(exact >> 16), -0x400, 0x3ff, flag);
}

struct Projection {
    Vector eye; // The vertex after rotation and translation.
    s32 x, y;   // Those two coordinates, limited as IR1 and IR2 are.
    u16 z;
    s32 factor;
    u32 screen;
};

Projection project(const Vector& v) {
    Projection p;
    p.eye = transform(R11R12, v, TRX);
    p.x = limitToIr(p.eye[0], 0, irSigned);
    p.y = limitToIr(p.eye[1], 1, irSigned);
    p.z = limitToDepth(p.eye[2]);
    p.factor = projectionFactor(p.z);
    p.screen = (screenCoordinate(OFX, p.x, p.factor, flagScreenXLimited) & 0xffff) |
               screenCoordinate(OFY, p.y, p.factor, flagScreenYLimited) << 16;
    return p;
}

// Only the last vertex of a command reaches the MAC and IR registers and gives the depth cue.
void storeLastVertex(const Projection& p) {
    storeResult(p.eye, irSigned);
    const s64 cue = whole(control(DQB)) + s64{p.factor} * lowHalf(control(DQA)); // At most 34 bits.
    data(MAC0) = static_cast<u32>(cue);
    data(IR0) = limit(static_cast<s32>(cue >> fractionBits), 0, 0xfff, flagIr0Limited);
}

void averageDepth(u32 scale, s32 sum) {
    const s32 average = wrappingProduct(lowHalf(control(scale)), sum) >> fractionBits;
    data(MAC0) = average;
    depth(OTZ) = limitToDepth(average);
}

} // namespace

void gteRTPS() {
    runCommand([] {
        const Projection p = project(vertex(0));
        depth(SZ0) = depth(SZ1);
        depth(SZ1) = depth(SZ2);
        depth(SZ2) = depth(SZ3);
        depth(SZ3) = p.z;
        pushFifo(SXY0, p.screen);
        storeLastVertex(p);
    });
}

void gteRTPT() {
    runCommand([] {
        depth(SZ0) = depth(SZ3);
        Projection p;
        for (u32 k = 0; k < 3; ++k) {
            p = project(vertex(k));
            depth(SZ1 + k) = p.z;
            data(SXY0 + k) = p.screen;
        }
        storeLastVertex(p);
    });
}

// Twice the signed area of the triangle in the screen FIFO: its sign is the winding.
void gteNCLIP() {
    runCommand([] {
        const Vector x = perChannel([](u32 k) { return lowHalf(data(SXY0 + k)); });
        const Vector y = perChannel([](u32 k) { return highHalf(data(SXY0 + k)); });
        data(MAC0) =
            wrappingSum(wrappingProduct(x[0], y[1] - y[2]), wrappingProduct(x[1], y[2] - y[0]),
                        wrappingProduct(x[2], y[0] - y[1]));
    });
}

void gteAVSZ3() {
    runCommand([] { averageDepth(ZSF3, depth(SZ1) + depth(SZ2) + depth(SZ3)); });
}

void gteAVSZ4() {
    runCommand([] { averageDepth(ZSF4, depth(SZ0) + depth(SZ1) + depth(SZ2) + depth(SZ3)); });
}
