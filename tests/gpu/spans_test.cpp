/*
 * Draws random spans through the tables of span functions and checks them against a model that
 * works out one pixel at a time. In a trial chooseSpan fills gpu::span, drawByModel applies the
 * span to expected_, and then the slot under test draws the same span into VRAM. expected_ is
 * carried from trial to trial, so it has to begin as a copy of the noise in VRAM.
 */
#include "gpu/gpu_test.h"
#include "gpu/pixel_model.h"
#include "gpu/spans.h"

namespace {

enum class Family { polygon, sprite, pixel };

// checkTable compares parameters with memcmp, which tells the truth only while the structure has
// no padding bytes.
static_assert(std::has_unique_object_representations_v<gpu::SpanParameters>);

class Spans : public GpuTest {
protected:
    void checkTable(Family family, std::span<const gpu::SpanFunction> table) {
        fillVramWithNoise();
        expected_ = allOfVram();
        for (u32 slot = 0; slot < table.size(); ++slot) {
            for (int trial = 0; trial < 150; ++trial) {
                // The pixel table has no entries for odd indices, so slot 3 stands for index 6.
                const u32 index = family == Family::pixel ? 2 * slot : slot;
                chooseSpan(family, index);
                const gpu::SpanParameters before = gpu::span;
                const u32 column = drawByModel(family, index, before);
                table[slot]();

                // The window runs from 8 pixels before the span to 55 after its start, enough to
                // show an overrun at either end without comparing the whole of VRAM.
                const s32 first = std::max(indexOf(before.Pixel) - 8, 0);
                const s32 last = std::min<s32>(first + 64, gpu::vramPixels);
                ASSERT_EQ(row(first, 0, last - first),
                          Pixels(expected_.begin() + first, expected_.begin() + last))
                    << "slot " << slot << ", trial " << trial;
                ASSERT_EQ(gpu::span.u4, column) << "slot " << slot;
                // Nothing else of the parameters changes, so the set-ups may rely on them.
                gpu::SpanParameters after = gpu::span;
                after.u4 = before.u4;
                ASSERT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "slot " << slot;
            }
        }
        EXPECT_TRUE(allOfVram() == expected_);
    }

private:
    static s32 indexOf(const u16* pixel) { return pixel - gpu::GPU_FrameBuffer; }

    void chooseSpan(Family family, u32 index) {
        gpu::SpanParameters& s = gpu::span;
        const u32 depth = std::max(index >> 5 & 3, 1u) - 1;
        s = {.Pixel = nullptr,
             .PixelEnd = nullptr,
             .PixelData = below(0x8000),
             .PixelMSB = below(2) << 15,
             .r4 = index & 0x80 || below(2) ? random() : below(256),
             .g4 = index & 0x80 || below(2) ? random() : below(256),
             .b4 = index & 0x80 || below(2) ? random() : below(256),
             .u4 = family == Family::sprite ? below(1300) : random(),
             .v4 = random(),
             .lInc = random(),
             .tInc = random() & 0x7fff7fff,
             .tMsk = 0,
             .TBA = nullptr,
             .CBA = &vram(16 * below(64), below(512)),
             .MaskU = 255u >> below(6),
             .MaskV = 255u >> below(6)};
        s.tMsk = s.MaskU << 23 | s.MaskV << 7 | 0xff00ff;
        // The base moves by window bits outside the mask: a draw of 200 with MaskU 31 gives 192
        // texels, or 48 halfwords in mode 1.
        s.TBA = &vram(64 * below(16) + ((below(256) & ~s.MaskU) >> (2 - depth)),
                      256 * below(2) + (below(256) & ~s.MaskV));
        if (below(4) == 0) {
            // Texels and colours at the very end of VRAM.
            s.TBA = &vram(960 + ((255 & ~s.MaskU) >> (2 - depth)) % 64, 511 - s.MaskV);
            s.CBA = &vram(1008, 511);
            // V starts at 255 and, with its step cleared below, stays there, so the mask leaves
            // the last row of the window, row 511.
            s.v4 = 0xff00ff;
            s.tInc &= 0x7fff0000;
        }
        // Sprite spans take v4 as a plain row, and the model does not mask it.
        if (family == Family::sprite)
            s.v4 &= s.MaskV;

        s.Pixel = &vram(between(2, 980), below(512));
        if (below(4) == 0) {
            // A span over its own texels or colours.
            const s32 target = indexOf(below(2) ? s.CBA : s.TBA + (s.v4 & s.MaskV) * 1024);
            s.Pixel = &vram(std::clamp(target % 1024, 2, 980), target / 1024 % 512);
            s.u4 %= 4;
        }
        s.PixelEnd = s.Pixel + between(-2, 40);
        enableAbbeyHack = below(2);
    }

    // Wraps past the end of VRAM, which a colour table at its last row can reach.
    u16 at(u32 index) const { return expected_[index % expected_.size()]; }

    u16 texel(u32 mode, const gpu::SpanParameters& s, u32 u, u32 v) const {
        const u32 start = indexOf(s.TBA) + v * 1024;
        if (mode == 1)
            return at(indexOf(s.CBA) + (at(start + u / 4) >> u % 4 * 4 & 15));
        if (mode == 2)
            return at(indexOf(s.CBA) + (at(start + u / 2) >> u % 2 * 8 & 255));
        return at(start + u);
    }

    // Returns what is left in u4.
    u32 drawByModel(Family family, u32 index, const gpu::SpanParameters& s) {
        // Index bits: 1 lights, 2 blends, 4 spares pixels whose top bit is set, 8 and 16 pick the
        // blend, 32 and 64 the texture mode, 128 steps the light along the span.
        const u32 textureMode = index >> 5 & 3;
        const s32 length = family == Family::pixel ? 1 : s.PixelEnd - s.Pixel;
        u32 column = s.u4;
        for (s32 i = 0; i < length; ++i) {
            model::Channels light = {int(s.r4 >> 3 & 31), int(s.g4 >> 3 & 31), int(s.b4 >> 3 & 31)};
            if (index & 0x80)
                light = model::lightOf(model::lightWord(s.r4, s.g4, s.b4) + i * s.lInc);

            model::Channels colour = index & 1 ? light : model::channelsOf(s.PixelData);
            bool blends = index & 2;
            if (textureMode != 0) {
                u32 u = ((s.u4 >> 9) + i * (s.tInc >> 16)) >> 7 & s.MaskU;
                u32 v = ((s.v4 >> 9) + i * (s.tInc & 0xffff)) >> 7 & s.MaskV;
                if (family == Family::sprite) {
                    // The column is left one past the masked U, not wrapped again: with MaskU 31,
                    // column 31 leaves 32. It moves on even when the texel is then skipped.
                    u = column & s.MaskU;
                    v = s.v4;
                    column = u + 1;
                }
                const u16 t = texel(textureMode, s, u, v);
                if (t == 0 && !(family == Family::sprite && enableAbbeyHack))
                    continue;
                colour = model::channelsOf(t);
                if (index & 1)
                    colour = model::modulate(colour, light);
                blends = blends && t >= 0x8000;
            }

            // Writing at once matters when a span covers its own texels, as later pixels then read
            // what earlier ones left.
            u16& pixel = expected_[indexOf(s.Pixel) + i];
            if ((index & 4) && pixel >= 0x8000)
                continue;
            if (blends)
                colour = model::blend(index >> 3 & 3, model::channelsOf(pixel), colour);
            pixel = model::pixelOf(colour) | s.PixelMSB;
        }
        return column;
    }

    Pixels expected_;
};

TEST_F(Spans, EveryPolygonSlotFollowsThePixelRules) {
    checkTable(Family::polygon, gpu::gpuPolySpanDrivers);
}

TEST_F(Spans, EverySpriteSlotFollowsThePixelRules) {
    checkTable(Family::sprite, gpu::gpuSpriteSpanDrivers);
}

TEST_F(Spans, EveryPixelSlotFollowsThePixelRules) {
    checkTable(Family::pixel, gpu::gpuPixelDrivers);
}

} // namespace
