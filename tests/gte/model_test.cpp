// Every command and transfer against a plain model of the GTE, on registers drawn at random so that
// each limit, each FLAG bit and each wrapping sum is met on both of its sides.
#include "bus/accessors.h"
#include "core/registers.h"
#include "gte/gte.h"
#include "support/machine_test.h"

#include <optional>
#include <random>
#include <string>

namespace {

// The model counts the registers by number and knows nothing of the code's names for them.
struct Model {
    u32 d[32], c[32], gpr[32], code;

    static Model inHand() {
        Model m;
        std::copy_n(psxRegs->cp2Data, 32, m.d);
        std::copy_n(psxRegs->cp2Control, 32, m.c);
        std::copy_n(psxRegs->gpr, 32, m.gpr);
        m.code = psxRegs->code;
        return m;
    }

    static s64 low(u32 word) { return static_cast<s16>(word); }
    static s64 high(u32 word) { return static_cast<s16>(word >> 16); }
    // Keeps the low 32 bits and reads them as signed: 0x80000000 becomes -0x80000000. The model
    // computes in 64 bits and calls this where a sum or product is to wrap, so where it is missing
    // matters as much as where it stands.
    static s64 wrap(s64 value) { return static_cast<s32>(static_cast<u32>(value)); }
    s64 data(u32 n) const { return static_cast<s32>(d[n]); }
    s64 ctrl(u32 n) const { return static_cast<s32>(c[n]); }

    // The limits belong to the range: a value equal to one passes without a flag. Bits are added
    // and not cleared, so a command gathers the flags of its steps; 256 limited to 255 with bit 21
    // returns 255 and sets 0x200000.
    s64 clamp(s64 value, s64 lower, s64 upper, u32 bit) {
        if (value >= lower && value <= upper)
            return value;
        c[31] |= 1u << bit;
        return value < lower ? lower : upper;
    }

    // Element (row, column) of the matrix in the five control registers from `first` on.
    s64 element(u32 first, u32 row, u32 column) const {
        const u32 k = 3 * row + column;
        return k % 2 ? high(c[first + k / 2]) : low(c[first + k / 2]);
    }
    // The sum is exact in 64 bits and wraps once, before the caller shifts it. Shifting first
    // would keep bits that the wrap has to lose.
    s64 rowTimes(u32 first, u32 row, const s64 v[3]) const {
        return wrap(element(first, row, 0) * v[0] + element(first, row, 1) * v[1] +
                    element(first, row, 2) * v[2]);
    }
    void vertex(u32 k, s64 v[3]) const {
        v[0] = low(d[2 * k]);
        v[1] = high(d[2 * k]);
        v[2] = low(d[2 * k + 1]);
    }
    u32 colour(u32 i) const { return d[6] >> 8 * i & 0xff; }
    void setLow(u32 n, u32 value) { d[n] = (d[n] & 0xffff0000) | value; }

    // begin has to come before the first clamp, which adds to FLAG; end has to come last, as it
    // derives bit 31 from the bits gathered.
    void begin() { c[31] = 0; }
    void end() {
        // Bits 23 to 30 and 13 to 18 count. IR3's bit 22, the colour bits 19 to 21 and IR0's bit
        // 12 do not raise bit 31.
        if (c[31] & 0x7f87e000)
            c[31] |= 0x80000000;
    }
    void macAndIr(const s64 mac[3], s64 lower) {
        for (u32 i = 0; i < 3; ++i) {
            d[25 + i] = static_cast<u32>(mac[i]);
            d[9 + i] = static_cast<u32>(clamp(mac[i], lower, 0x7fff, 24 - i));
        }
    }
    // The shift rounds down, so -1 stays below 0 and is flagged. 0x42ff becomes 0x42f and is
    // limited to 0xff. The top byte is taken from register 6.
    u32 colourOf(const s64 mac[3]) {
        u32 entry = d[6] & 0xff000000;
        for (u32 i = 0; i < 3; ++i)
            entry |= static_cast<u32>(clamp(mac[i] >> 4, 0, 255, 21 - i)) << 8 * i;
        return entry;
    }
    void push(const s64 mac[3]) {
        const u32 entry = colourOf(mac);
        d[20] = d[21];
        d[21] = d[22];
        d[22] = entry;
    }

    // Perspective.

    struct Vertex {
        s64 mac[3], ir1, ir2, z, q, sxy;
    };

    Vertex project(u32 k) {
        Vertex p;
        s64 v[3];
        vertex(k, v);
        for (u32 i = 0; i < 3; ++i)
            p.mac[i] = wrap(ctrl(5 + i) + (rowTimes(0, i, v) >> 12));
        p.ir1 = clamp(p.mac[0], -0x8000, 0x7fff, 24);
        p.ir2 = clamp(p.mac[1], -0x8000, 0x7fff, 23);
        p.z = clamp(p.mac[2], 0, 0xffff, 18);
        const s64 h = c[26] & 0xffff;
        if (p.z == 0) {
            p.q = 0x20000;
            c[31] |= 1u << 17;
        } else {
            // The quotient is cut, not rounded: h 320 over z 200 gives 104857, about 1.6. Where h
            // is exactly twice z the factor is 0x20000 and sets no flag.
            p.q = clamp(h * 65536 / p.z, 0, 0x20000, 17);
        }
        // The sum is limited in 64 bits, not wrapped first, so one too large for 32 bits still
        // ends at the edge it passed.
        const s64 sx = clamp((ctrl(24) + p.ir1 * p.q) >> 16, -0x400, 0x3ff, 14);
        const s64 sy = clamp((ctrl(25) + p.ir2 * p.q) >> 16, -0x400, 0x3ff, 13);
        p.sxy = (sx & 0xffff) | (sy & 0xffff) << 16;
        return p;
    }

    void depthCue(s64 q) {
        // MAC0 gets the low 32 bits, but IR0 is limited from the whole sum, so a large positive
        // sum gives 0xfff even where MAC0 reads as negative.
        const s64 s = ctrl(28) + q * low(c[27]);
        d[24] = static_cast<u32>(s);
        d[8] = static_cast<u32>(clamp(s >> 12, 0, 0xfff, 12));
    }

    void rtps() {
        begin();
        const Vertex p = project(0);
        macAndIr(p.mac, -0x8000);
        // Upwards, so that each depth moves down one place before its own register is overwritten.
        // The upper halves stay where they are.
        for (u32 n = 16; n < 19; ++n)
            setLow(n, d[n + 1] & 0xffff);
        setLow(19, static_cast<u32>(p.z));
        d[12] = d[13];
        d[13] = d[14];
        d[14] = static_cast<u32>(p.sxy);
        depthCue(p.q);
        end();
    }

    void rtpt() {
        begin();
        // The last depth of the old FIFO has to move to its front before the loop replaces it.
        setLow(16, d[19] & 0xffff);
        Vertex p;
        for (u32 k = 0; k < 3; ++k) {
            p = project(k);
            for (u32 i = 0; i < 3; ++i)
                d[25 + i] = static_cast<u32>(p.mac[i]);
            d[9] = static_cast<u32>(p.ir1);
            d[10] = static_cast<u32>(p.ir2);
            setLow(17 + k, static_cast<u32>(p.z));
            d[12 + k] = static_cast<u32>(p.sxy);
        }
        // IR3 is limited after the loop, for the last vertex alone; an excess in the first two
        // does not set bit 22.
        d[11] = static_cast<u32>(clamp(p.mac[2], -0x8000, 0x7fff, 22));
        depthCue(p.q);
        end();
    }

    void nclip() {
        begin();
        const s64 x0 = low(d[12]), x1 = low(d[13]), x2 = low(d[14]);
        const s64 y0 = high(d[12]), y1 = high(d[13]), y2 = high(d[14]);
        d[24] = static_cast<u32>(x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
        end();
    }

    void averageDepth(u32 first, u32 scale) {
        begin();
        s64 sum = 0;
        for (u32 n = first; n < 20; ++n)
            sum += d[n] & 0xffff;
        // The product wraps before the shift, so a large positive one can end as a negative
        // average and be limited to 0.
        const s64 mac0 = wrap(low(c[scale]) * sum) >> 12;
        d[24] = static_cast<u32>(mac0);
        setLow(7, static_cast<u32>(clamp(mac0, 0, 0xffff, 18)));
        end();
    }

    // Lighting and colour.

    void light(u32 k, s64 u[3]) {
        s64 v[3], t[3];
        vertex(k, v);
        // The row has wrapped to 32 bits, so after the shift it is at most 0x7ffff and just the
        // lower limit can act here. Both stages share bits 24 to 22, so FLAG does not tell which
        // one was limited.
        for (u32 i = 0; i < 3; ++i)
            t[i] = clamp(rowTimes(8, i, v) >> 12, 0, 0x7fff000, 24 - i);
        for (u32 i = 0; i < 3; ++i)
            u[i] = clamp(wrap(ctrl(13 + i) + (rowTimes(16, i, t) >> 12)), 0, 0x7fff000, 24 - i);
    }
    // IR is used as whole signed words and the result is not limited, unlike in light, so the
    // light may be negative here.
    void irLight(s64 a[3]) const {
        const s64 ir[3] = {data(9), data(10), data(11)};
        for (u32 i = 0; i < 3; ++i)
            a[i] = wrap(ctrl(13 + i) + (rowTimes(16, i, ir) >> 12));
    }
    void cue(const s64 w[3], s64 mac[3]) {
        for (u32 i = 0; i < 3; ++i) {
            // Both colours are brought to one scale, 256 times the final one. With a light of
            // 0x1000, colour 0x80, fog 0x400 and IR0 0x400, a is 0x80000, distance is -0x40000,
            // and the result is 0x70000 >> 8 = 0x700.
            const s64 a = wrap(w[i] * colour(i));
            const s64 distance = clamp(wrap(ctrl(21 + i) * 256) - a, -0x8000000, 0x7fff000, 24 - i);
            mac[i] = wrap((((data(8) * distance) >> 12) + a) >> 8);
        }
    }

    enum Shading { plain, coloured, cued };

    void normals(Shading shading, u32 count) {
        begin();
        s64 mac[3] = {};
        for (u32 k = 0; k < count; ++k) {
            s64 u[3];
            light(k, u);
            // The product keeps its 64 bits through the shift; cc wraps the same product first.
            // For cued shading cue replaces what is set here.
            for (u32 i = 0; i < 3; ++i)
                mac[i] = shading == coloured ? (u[i] * colour(i)) >> 8 : u[i];
            if (shading == cued)
                cue(u, mac);
            const u32 entry = colourOf(mac);
            if (count == 1) {
                d[20] = d[21];
                d[21] = d[22];
                d[22] = entry;
            } else {
                d[20 + k] = entry;
            }
        }
        macAndIr(mac, 0);
        end();
    }

    void cc() {
        begin();
        s64 a[3], mac[3];
        irLight(a);
        for (u32 i = 0; i < 3; ++i)
            mac[i] = wrap(colour(i) * a[i]) >> 8;
        push(mac);
        macAndIr(mac, 0);
        end();
    }

    void cdp() {
        begin();
        s64 a[3], mac[3];
        irLight(a);
        cue(a, mac);
        push(mac);
        macAndIr(mac, 0);
        end();
    }

    void farColour(const s64 s[3], s64 mac[3]) {
        for (u32 i = 0; i < 3; ++i) {
            // The distance wraps before it is limited, so two ends far enough apart can give a
            // step of the opposite sign.
            const s64 step = clamp(wrap(ctrl(21 + i) - s[i]), -0x8000, 0x7fff, 24 - i);
            mac[i] = wrap(s[i] + (wrap(step * data(8)) >> 12));
        }
    }

    void interpolateFrom(const s64 s[3]) {
        begin();
        s64 mac[3];
        farColour(s, mac);
        push(mac);
        macAndIr(mac, -0x8000);
        end();
    }

    void dpcs() {
        // Times 16 undoes the shift of 4 in colourOf, so with IR0 at 0 a colour comes out as it
        // went in.
        const s64 s[3] = {colour(0) * 16, colour(1) * 16, colour(2) * 16};
        interpolateFrom(s);
    }

    void dpct() {
        begin();
        s64 mac[3];
        // Register 20 is the oldest entry, and push moves the next one into it, so three passes
        // read the three old colours in turn.
        for (u32 pass = 0; pass < 3; ++pass) {
            s64 s[3];
            for (u32 i = 0; i < 3; ++i)
                s[i] = (d[20] >> 8 * i & 0xff) * 16;
            farColour(s, mac);
            push(mac);
        }
        macAndIr(mac, -0x8000);
        end();
    }

    void intpl() {
        const s64 s[3] = {data(9), data(10), data(11)};
        interpolateFrom(s);
    }

    void dcpl() {
        begin();
        s64 mac[3];
        for (u32 i = 0; i < 3; ++i) {
            // p keeps 12 more bits than the far colour. The final shift of 8 leaves four of them,
            // the scale at which colourOf expects its input.
            const s64 p = wrap(colour(i) * data(9 + i));
            const s64 step = clamp(wrap(ctrl(21 + i) - (p >> 12)), -0x8000, 0x7fff, 24 - i);
            mac[i] = wrap(p + step * data(8)) >> 8;
        }
        push(mac);
        macAndIr(mac, -0x8000);
        end();
    }

    // Matrix and vector.

    static bool sf(u32 word) { return word >> 19 & 1; }

    void mvmva(u32 word) {
        code = word;
        begin();
        const u32 mx = word >> 17 & 3, vs = word >> 15 & 3, cv = word >> 13 & 3;
        s64 v[3];
        if (vs == 3) {
            for (u32 i = 0; i < 3; ++i)
                v[i] = low(d[9 + i]);
        } else {
            vertex(vs, v);
        }
        s64 mac[3];
        for (u32 i = 0; i < 3; ++i) {
            s64 s = mx == 3 ? 0 : rowTimes(8 * mx, i, v);
            if (sf(word))
                s >>= 12;
            // The offsets start at control registers 5, 13 and 21. r is kept in 64 bits so that
            // overflow can be seen; a row sum that wrapped in rowTimes goes unnoticed.
            const s64 r = s + (cv == 3 ? 0 : ctrl(5 + 8 * cv + i));
            if (r < -0x80000000LL)
                c[31] |= 1u << (29 - i);
            if (r > 0x7fffffffLL)
                c[31] |= 1u << (26 - i);
            mac[i] = wrap(r);
        }
        macAndIr(mac, word >> 10 & 1 ? 0 : -0x8000);
        end();
    }

    void sqr(u32 word) {
        code = word;
        begin();
        s64 mac[3];
        // A square can wrap to a negative number, as IR may hold a whole word: 0xc000 gives
        // 0x90000000. The lower limit of 0 in macAndIr then applies, whatever bit 10 of the word
        // says.
        for (u32 i = 0; i < 3; ++i)
            mac[i] = wrap(data(9 + i) * data(9 + i)) >> (sf(word) ? 12 : 0);
        macAndIr(mac, 0);
        end();
    }

    void op(u32 word) {
        code = word;
        begin();
        const s64 r11 = low(c[0]), r22 = low(c[2]), r33 = low(c[4]);
        const s64 ir1 = data(9), ir2 = data(10), ir3 = data(11);
        s64 mac[3] = {wrap(ir3 * r22 - ir2 * r33), wrap(ir1 * r33 - ir3 * r11),
                      wrap(ir2 * r11 - ir1 * r22)};
        for (s64& m : mac)
            m >>= sf(word) ? 12 : 0;
        macAndIr(mac, -0x8000);
        end();
    }

    void gpf(u32 word) {
        code = word;
        begin();
        s64 mac[3];
        for (u32 i = 0; i < 3; ++i)
            mac[i] = wrap(data(9 + i) * data(8)) >> (sf(word) ? 12 : 0);
        macAndIr(mac, -0x8000);
        push(mac);
        end();
    }

    void gpl(u32 word) {
        code = word;
        begin();
        s64 mac[3];
        // The old MAC values are read here, so macAndIr must come after. The product wraps and is
        // shifted before the sum wraps again; the old values are not shifted.
        for (u32 i = 0; i < 3; ++i)
            mac[i] = wrap(data(25 + i) + (wrap(data(9 + i) * data(8)) >> (sf(word) ? 12 : 0)));
        macAndIr(mac, -0x8000);
        push(mac);
        end();
    }

    // Transfers.

    void write(u32 n, u32 value) {
        if (n >= 8 && n <= 11) {
            value = static_cast<u32>(low(value));
        } else if (n >= 16 && n <= 19) {
            value &= 0xffff;
        } else if (n == 15) {
            d[12] = d[13];
            d[13] = d[14];
            d[14] = value;
        } else if (n == 28) {
            // Three 5-bit fields go to IR1 to IR3, 0x1f becoming 0xf80.
            for (u32 i = 0; i < 3; ++i)
                d[9 + i] = (value >> 5 * i & 0x1f) << 7;
        } else if (n == 30) {
            u32 count = 0;
            // Counts the leading bits equal to the top one: 0x00ffffff gives 8, while 0 and
            // 0xffffffff give 32. The test of count comes first so that the shift stays within the
            // word.
            while (count < 32 && (value >> (31 - count) & 1) == value >> 31)
                ++count;
            d[31] = count;
        }
        d[n] = value;
    }

    // A value, and the bits of it that are known: the field of ORGB for an IR value outside
    // 0..0xfff is the implementer's, as long as it stays in its five bits.
    struct Read {
        u32 value, known;
    };
    Read read(u32 n) {
        if (n != 29)
            return {d[n], ~0u};
        Read orgb{0, ~0u};
        for (u32 i = 0; i < 3; ++i) {
            if (data(9 + i) < 0 || data(9 + i) > 0xfff)
                orgb.known &= ~(0x1fu << 5 * i);
            else
                orgb.value |= static_cast<u32>(data(9 + i) >> 7) << 5 * i;
        }
        // Reading has a side effect: the composed value is also left in register 29, so read must
        // not be called for a transfer that does not happen.
        d[29] = orgb.value;
        return orgb;
    }
};

// Values of every size, so that each limit is met on both sides: whole words, then halves.
class Draw {
public:
    explicit Draw(u32 seed) : random_(seed) {}

    u32 operator()() { return random_(); }

    u32 word() {
        switch (random_() % 4) {
        case 0: return random_();
        case 1: return static_cast<u32>(signedOfBits(32));
        default: return (half() & 0xffff) | half() << 16;
        }
    }

private:
    s64 signedOfBits(u32 most) {
        // The number of bits is drawn first, so small values come up as often as large ones. At 32
        // bits the mask needs 64-bit arithmetic.
        const u32 bits = random_() % (most + 1);
        const s64 magnitude = bits == 0 ? 0 : random_() & ((u64{1} << bits) - 1);
        return random_() % 2 ? -magnitude : magnitude;
    }

    u32 half() {
        static constexpr s32 edges[] = {0, 1, -1, 0x1000, -0x1000, 0x7fff, -0x8000, 0xfff, 0x800};
        if (random_() % 4 == 0)
            return static_cast<u32>(edges[random_() % std::size(edges)]);
        return static_cast<u32>(signedOfBits(16));
    }

    std::mt19937 random_;
};

void load(const Model& m) {
    std::copy_n(m.d, 32, psxRegs->cp2Data);
    std::copy_n(m.c, 32, psxRegs->cp2Control);
    std::copy_n(m.gpr, 32, psxRegs->gpr);
    psxRegs->code = m.code;
}

Model drawState(Draw& draw) {
    Model m;
    for (u32 n = 0; n < 32; ++n) {
        // Registers are filled with whole words, even those that a transfer would cut to a half,
        // so commands are also tested on upper halves they should ignore or keep.
        m.d[n] = draw.word();
        m.c[n] = draw.word();
        m.gpr[n] = draw.word();
    }
    // Register 0 reads as zero on this processor.
    m.gpr[0] = 0;
    m.code = draw();
    return m;
}

// Where the GTE and the model part, by register.
std::string difference(const Model& gte, const Model& model) {
    std::string text;
    const auto compare = [&](const char* bank, const u32* a, const u32* b) {
        for (u32 n = 0; n < 32; ++n) {
            if (a[n] != b[n])
                text += std::string(bank) + std::to_string(n) + " is " + std::to_string(a[n]) +
                        ", not " + std::to_string(b[n]) + "; ";
        }
    };
    compare("data ", gte.d, model.d);
    compare("control ", gte.c, model.c);
    compare("gpr ", gte.gpr, model.gpr);
    if (gte.code != model.code)
        text += "code word";
    return text;
}

constexpr int rounds = 4000;

struct Command {
    const char* name;
    u32 funct;
    void (*gte)(u32 word);
    void (*model)(Model& m, u32 word);
};

// clang-format off
const Command commands[] = {
    {"RTPS",  0x01, [](u32) { gteRTPS(); },  [](Model& m, u32) { m.rtps(); }},
    {"RTPT",  0x30, [](u32) { gteRTPT(); },  [](Model& m, u32) { m.rtpt(); }},
    {"NCLIP", 0x06, [](u32) { gteNCLIP(); }, [](Model& m, u32) { m.nclip(); }},
    {"AVSZ3", 0x2d, [](u32) { gteAVSZ3(); }, [](Model& m, u32) { m.averageDepth(17, 29); }},
    {"AVSZ4", 0x2e, [](u32) { gteAVSZ4(); }, [](Model& m, u32) { m.averageDepth(16, 30); }},
    {"NCS",   0x1e, [](u32) { gteNCS(); },   [](Model& m, u32) { m.normals(Model::plain, 1); }},
    {"NCT",   0x20, [](u32) { gteNCT(); },   [](Model& m, u32) { m.normals(Model::plain, 3); }},
    {"NCCS",  0x1b, [](u32) { gteNCCS(); },  [](Model& m, u32) { m.normals(Model::coloured, 1); }},
    {"NCCT",  0x3f, [](u32) { gteNCCT(); },  [](Model& m, u32) { m.normals(Model::coloured, 3); }},
    {"NCDS",  0x13, [](u32) { gteNCDS(); },  [](Model& m, u32) { m.normals(Model::cued, 1); }},
    {"NCDT",  0x16, [](u32) { gteNCDT(); },  [](Model& m, u32) { m.normals(Model::cued, 3); }},
    {"CC",    0x1c, [](u32) { gteCC(); },    [](Model& m, u32) { m.cc(); }},
    {"CDP",   0x14, [](u32) { gteCDP(); },   [](Model& m, u32) { m.cdp(); }},
    {"DPCS",  0x10, [](u32) { gteDPCS(); },  [](Model& m, u32) { m.dpcs(); }},
    {"DPCT",  0x2a, [](u32) { gteDPCT(); },  [](Model& m, u32) { m.dpct(); }},
    {"INTPL", 0x11, [](u32) { gteINTPL(); }, [](Model& m, u32) { m.intpl(); }},
    {"DCPL",  0x29, [](u32) { gteDCPL(); },  [](Model& m, u32) { m.dcpl(); }},
    {"MVMVA", 0x12, gteMVMVA, [](Model& m, u32 word) { m.mvmva(word); }},
    {"SQR",   0x28, gteSQR,   [](Model& m, u32 word) { m.sqr(word); }},
    {"OP",    0x0c, gteOP,    [](Model& m, u32 word) { m.op(word); }},
    {"GPF",   0x3d, gteGPF,   [](Model& m, u32 word) { m.gpf(word); }},
    {"GPL",   0x3e, gteGPL,   [](Model& m, u32 word) { m.gpl(word); }},
};
// clang-format on

} // namespace

TEST(GteModel, CommandsAgreeWithAPlainModel) {
    Draw draw(19);
    for (const Command& command : commands) {
        for (int round = 0; round < rounds; ++round) {
            Model model = drawState(draw);
            // The random bits 6 to 24 include the options of MVMVA and its kin, and junk that the
            // other commands must disregard.
            const u32 word = 0x4a000000 | (draw() & 0x1ffffc0) | command.funct;
            load(model);
            command.gte(word);
            command.model(model, word);
            const std::string parted = difference(Model::inHand(), model);
            ASSERT_EQ(parted, "") << command.name << ", round " << round << ", word " << word;
        }
    }
}

using GteModelTransfers = MachineTest;

TEST_F(GteModelTransfers, MovesLoadsAndStoresAgreeWithAPlainModel) {
    Draw draw(23);
    constexpr u32 guestWord = 0x1000; // In RAM, under the program.
    for (int round = 0; round < rounds; ++round) {
        Model model = drawState(draw);
        const u32 kind = draw() % 6;
        const u32 rt = draw() % 32;
        const u32 rd = draw() % 32;
        const u32 base = 1 + draw() % 31;
        const u32 offset = draw() & 0xffff;
        const u32 memory = draw.word();
        const u32 pc = draw() & ~3u;
        // Half the time IR1 to IR3 hold a colour, for which ORGB has a value to compare.
        if (draw() % 2) {
            for (u32 n = 9; n < 12; ++n)
                model.d[n] = draw() & 0xfff;
        }
        u32 word;
        if (kind < 4) {
            word = 0x48000000 | (2 * kind) << 21 | rt << 16 | rd << 11;
        } else {
            word = (kind == 4 ? 0xc8000000 : 0xe8000000) | base << 21 | rt << 16 | offset;
            // The offset is signed: 0xffff means -1 and needs a base of 0x1001. This must come
            // before load, which hands the register to the GTE.
            model.gpr[base] = guestWord - static_cast<u32>(Model::low(offset));
        }
        load(model);
        psxMemWrite32(guestWord, memory);

        // What the model leaves open of a composed ORGB, the GTE's value fills in.
        std::optional<u32> stored;
        const auto composed = [&](Model::Read expected, u32 value) {
            EXPECT_EQ(value & expected.known, expected.value) << "round " << round;
            // The known bits have been checked above, so taking over register 29 leaves difference
            // to judge the rest.
            if (expected.known != ~0u)
                model.d[29] = psxRegs->cp2Data[29];
            return value;
        };
        // Set after load, so the GTE begins with a random code word and has to store this one
        // itself.
        model.code = word;
        switch (kind) {
        case 0:
            gteMFC2(word);
            // A move to register 0 is dropped whole: it must not compose ORGB either.
            if (rt != 0)
                model.gpr[rt] = composed(model.read(rd), psxRegs->gpr[rt]);
            break;
        case 1:
            gteCFC2(word);
            if (rt != 0)
                model.gpr[rt] = model.c[rd];
            break;
        case 2:
            gteMTC2(word);
            model.write(rd, model.gpr[rt]);
            break;
        case 3:
            gteCTC2(word);
            model.c[rd] = model.gpr[rt];
            break;
        case 4:
            gteLWC2(word, pc);
            model.write(rt, memory);
            break;
        case 5:
            gteSWC2(word, pc);
            stored = composed(model.read(rt), psxMemRead32(guestWord));
            break;
        }
        const std::string parted = difference(Model::inHand(), model);
        ASSERT_EQ(parted, "") << "round " << round << ", word " << word;
        ASSERT_EQ(psxMemRead32(guestWord), stored.value_or(memory)) << "round " << round;
        // LWC2 and SWC2 get the program counter passed in and must leave it in psxRegs->pc.
        if (kind >= 4) {
            ASSERT_EQ(psxRegs->pc, pc) << "round " << round;
        }
    }
}
