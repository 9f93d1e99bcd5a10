// The lighting and depth-cueing commands. They are one pipeline, of which each runs some stages.
#include "gte/gte.h"
#include "gte/stages.h"

using namespace gte;

namespace {

// Between the stages a value may be 0x1000 times as large as an IR register's.
constexpr s32 wideLower = -0x8000000;
constexpr s32 wideUpper = 0x7fff000;

constexpr u32 colourBits = 8;

s32 component(u32 colour, u32 channel) {
    return whole(bitField(colour, colourBits * channel, colourBits));
}

s32 vertexColour(u32 channel) {
    return component(data(RGB), channel);
}

s32 farColour(u32 channel) {
    return whole(control(RFC + channel));
}

s32 cueFactor() {
    return whole(data(IR0));
}

s32 limitLight(s32 value, u32 channel) {
    return limit(value, 0, wideUpper, flagChannelLimited(channel));
}

// How strongly each of the three lights falls on a surface with this normal.
Vector lightIntensities(const Vector& normal) {
    const Vector product = multiply(L11L12, normal);
    return perChannel([&](u32 i) { return limitLight(product[i] >> fractionBits, i); });
}

// The colour of the three lights at these intensities, with the back colour.
Vector mixLights(const Vector& intensities) {
    return transform(LR1LR2, intensities, RBK);
}

Vector lightOn(const Vector& normal) {
    const Vector light = mixLights(lightIntensities(normal));
    return perChannel([&](u32 i) { return limitLight(light[i], i); });
}

// The vertex colour under that light.
Vector colouredLightOn(const Vector& normal) {
    const Vector light = lightOn(normal);
    return perChannel(
        [&](u32 i) { return static_cast<s32>(s64{light[i]} * vertexColour(i) >> colourBits); });
}

// The vertex colour under `light`, moved towards the far colour by IR0.
Vector depthCue(const Vector& light) {
    return perChannel([&](u32 i) {
        const s32 lit = wrappingProduct(light[i], vertexColour(i));
        const s64 distance = s64{wrappingProduct(farColour(i), 1 << colourBits)} - lit;
        const s32 step = limit(distance, wideLower, wideUpper, flagChannelLimited(i));
        return static_cast<s32>(((s64{cueFactor()} * step >> fractionBits) + lit) >> colourBits);
    });
}

Vector depthCuedLightOn(const Vector& normal) {
    return depthCue(lightOn(normal));
}

// IR0 times the distance from `start` to the far colour, not yet shifted.
s32 stepToFarColour(s32 start, u32 channel) {
    const s32 distance = wrappingDifference(farColour(channel), start);
    return wrappingProduct(limitToIr(distance, channel, irSigned), cueFactor());
}

Vector interpolate(const Vector& start) {
    return perChannel(
        [&](u32 i) { return wrappingSum(start[i], stepToFarColour(start[i], i) >> fractionBits); });
}

Vector interpolateColour(u32 colour) {
    return interpolate(
        perChannel([=](u32 i) { return component(colour, i) << colourFractionBits; }));
}

// A lighting command on the first `count` normals. Three pushes replace the whole colour FIFO.
template <Vector shade(const Vector& normal), u32 count>
void shadeNormals() {
    runCommand([] {
        Vector mac;
        for (u32 k = 0; k < count; ++k) {
            mac = shade(vertex(k));
            pushColour(mac);
        }
        storeResult(mac, irPositive);
    });
}

} // namespace

// clang-format off
void gteNCS()  { shadeNormals<lightOn, 1>(); }
void gteNCT()  { shadeNormals<lightOn, 3>(); }
void gteNCCS() { shadeNormals<colouredLightOn, 1>(); }
void gteNCCT() { shadeNormals<colouredLightOn, 3>(); }
void gteNCDS() { shadeNormals<depthCuedLightOn, 1>(); }
void gteNCDT() { shadeNormals<depthCuedLightOn, 3>(); }
// clang-format on

// Unlike NCCS, this does not limit the light, and its product wraps.
void gteCC() {
    runCommand([] {
        const Vector light = mixLights(dataVector(IR1));
        const Vector mac = perChannel(
            [&](u32 i) { return wrappingProduct(light[i], vertexColour(i)) >> colourBits; });
        storeColourResult(mac, irPositive);
    });
}

void gteCDP() {
    runCommand([] { storeColourResult(depthCue(mixLights(dataVector(IR1))), irPositive); });
}

void gteDPCS() {
    runCommand([] { storeColourResult(interpolateColour(data(RGB)), irSigned); });
}

// Each push brings the next of the FIFO's three colours into RGB0.
void gteDPCT() {
    runCommand([] {
        Vector mac;
        for (u32 pass = 0; pass < 3; ++pass) {
            mac = interpolateColour(data(RGB0));
            pushColour(mac);
        }
        storeResult(mac, irSigned);
    });
}

void gteINTPL() {
    runCommand([] { storeColourResult(interpolate(dataVector(IR1)), irSigned); });
}

// This command alone takes the far colour on the scale of a colour byte, not of a result.
void gteDCPL() {
    runCommand([] {
        const Vector mac = perChannel([](u32 i) {
            const s32 lit = wrappingProduct(whole(data(IR1 + i)), vertexColour(i));
            return wrappingSum(lit, stepToFarColour(lit >> fractionBits, i)) >> colourBits;
        });
        storeColourResult(mac, irSigned);
    });
}
