// A fixture with an open SPU on the scripted device, worked through its registers.
#pragma once

#include "spu/spu.h"
#include "support/scripted_device.h"

#include <gtest/gtest.h>

using Samples = std::vector<s16>;

// Offsets from 0x1f801c00.
namespace reg {
enum : u32 { left = 0, right = 2, pitch = 4, start = 6, adsr1 = 8, adsr2 = 10, envelope = 12 };
enum : u32 { repeat = 14, keyOn = 0x188, keyOff = 0x18c, modulation = 0x190, noise = 0x194 };
enum : u32 { irq = 0x1a4, address = 0x1a6, data = 0x1a8, control = 0x1aa, status = 0x1ae };
enum : u32 { xaLeft = 0x1b0, xaRight = 0x1b2 };
} // namespace reg

class SpuTest : public testing::Test {
protected:
    // The device and the menu's sound option as a run starts; neither is the SPU's to reset.
    SpuTest() {
        scripted = {};
        iSoundMuted = 0;
        SPU_init();
        SPU_open();
        // The control word, the register shadow and the XA volumes outlast a game, so these are
        // set back, through the registers, as the program starts with them.
        for (const u32 offset : {u32{reg::control}, u32{reg::modulation}, reg::modulation + 2,
                                 u32{reg::noise}, reg::noise + 2})
            set(offset, 0);
        set(reg::xaLeft, 0x7fff);
        set(reg::xaRight, 0x7fff);
    }
    ~SpuTest() override { SPU_close(); }

    static void set(u32 offset, u32 value) {
        SPU_writeRegister(0x1f801c00 + offset, static_cast<u16>(value));
    }
    static u16 get(u32 offset) { return SPU_readRegister(0x1f801c00 + offset); }

    static void upload(u32 address, const std::vector<u16>& halfwords) {
        set(reg::address, address / 8);
        SPU_writeDMAMem(halfwords.data(), static_cast<int>(halfwords.size()));
    }

    // The next slot, as the device gets it.
    static Samples hear() {
        scripted.sound.clear();
        playScriptedSlot();
        return scripted.sound;
    }

    static Samples mixFrame(bool pal = false) {
        SPU_async(pal);
        return hear();
    }
};
