// What the tests of the disc and its decoders share: images, the ports, and state pieces.
#pragma once

#include "bus/accessors.h"
#include "bus/scheduler.h"
#include "cdrom/drive.h"
#include "common/state_piece.h"
#include "core/cpu_core.h"
#include "core/dma.h"
#include "support/disc.h"
#include "support/machine_test.h"

#include <optional>
#include <random>

inline Bytes randomBytes(std::size_t size, u32 seed) {
    std::minstd_rand random(seed);
    Bytes bytes(size);
    for (u8& byte : bytes)
        byte = static_cast<u8>(random() >> 8);
    return bytes;
}

inline Bytes slice(std::span<const u8> bytes, std::size_t first, std::size_t size) {
    const auto part = bytes.subspan(first, size);
    return {part.begin(), part.end()};
}

inline Bytes guestBytes(u32 address, std::size_t size) {
    return slice(guestReadable(address), 0, size);
}

inline Bytes deflated(const Bytes& bytes) {
    uLongf size = compressBound(bytes.size());
    Bytes stream(size);
    compress(stream.data(), &size, bytes.data(), bytes.size());
    stream.resize(size);
    return stream;
}

struct CompressedImage {
    Bytes streams;
    Bytes index;
};

// The last sector's stream comes first.
inline CompressedImage compressImage(const Bytes& image, std::size_t entrySize) {
    CompressedImage result = {{}, Bytes(image.size() / 2352 * entrySize, 0xee)};
    for (std::size_t sector = image.size() / 2352; sector-- > 0;) {
        const Bytes stream = deflated(slice(image, sector * 2352, 2352));
        storeUnaligned(&result.index[sector * entrySize], static_cast<u32>(result.streams.size()));
        storeUnaligned(&result.index[sector * entrySize + 4], static_cast<u16>(stream.size()));
        result.streams.insert(result.streams.end(), stream.begin(), stream.end());
    }
    return result;
}

class CdromTest : public MachineTest {
protected:
    using Freeze = int (*)(gzFile, int);

    // The active core, but for Clear, whose (address, words) go to `cleared`.
    CdromTest() {
        cleared.clear();
        core_ = *psxCpu;
        core_.Clear = [](u32 address, u32 words) { cleared.emplace_back(address, words); };
        psxCpu = &core_;
        DPCR() = 0x08888888;
        DICR() = 0x00ff0000;
    }

    void insert(const Bytes& image, const std::string& name = "disc.bin") {
        disc.reset();
        disc.emplace(folder / name, image);
    }

    void insert(const CompressedImage& image, const std::string& name) {
        writeFile(folder / (name + ".table"), image.index);
        insert(image.streams, name);
    }

    static void pass(u32 cycles) {
        psxRegs->cycle += cycles;
        update_hw(cycles);
    }

    // Channels by number: 0 and 1 the MDEC's, 3 the CD-ROM's. Each has 16 bytes of registers.
    static u32 dmaRegister(u32 channel, u32 offset) { return 0x1f801080 + 16 * channel + offset; }

    static void startDma(u32 channel, u32 address, u32 bcr, u32 chcr) {
        psxMemWrite32(dmaRegister(channel, 0), address);
        psxMemWrite32(dmaRegister(channel, 4), bcr);
        psxMemWrite32(dmaRegister(channel, 8), chcr);
    }

    // Whether the channel has completed since this was last asked: its flag in DICR (bit 24 and
    // up), the DMA interrupt (I_STAT bit 3), and its busy bit (24 of CHCR) clear.
    static bool takeDmaInterrupt(u32 channel) {
        const u32 flag = 1u << (24 + channel);
        const bool flagged = (DICR() & flag) && (I_STAT() & 0x08);
        DICR() &= ~flag;
        I_STAT() &= ~0x08u;
        return flagged && !(psxMemRead32(dmaRegister(channel, 8)) & (1u << 24));
    }

    Bytes savePiece(Freeze freeze) const {
        gzFile file = gzopen((folder / "piece").c_str(), "wbT");
        freeze(file, freezeSave);
        gzclose(file);
        return readFile(folder / "piece");
    }

    void loadPiece(Freeze freeze, const Bytes& piece) const {
        gzFile file = gzopen((folder / "piece").c_str(), "wb0");
        gzwrite(file, piece.data(), static_cast<unsigned>(piece.size()));
        gzclose(file);
        file = gzopen((folder / "piece").c_str(), "rb");
        freeze(file, freezeLoad);
        gzclose(file);
    }

    inline static std::vector<std::pair<u32, u32>> cleared;
    std::optional<InsertedDisc> disc;

private:
    inline static CpuCoreInterface core_;
};

// Works the controller through its ports, as a game's driver does.
class DriveTest : public CdromTest {
protected:
    static constexpr u32 sectorTime = 451584;

    static u8 in(u32 port) { return static_cast<u8>(psxMemRead8(io::cdrom + port)); }
    static void out(u32 port, u8 value) { psxMemWrite8(io::cdrom + port, value); }

    static void send(u8 command, const Bytes& parameters = {}) {
        out(0, 0);
        for (const u8 parameter : parameters)
            out(2, parameter);
        out(1, command);
    }

    // The CD-ROM's interrupt is I_STAT bit 2.
    static constexpr u32 cdromIrq = 0x04;

    static bool interrupted() { return I_STAT() & cdromIrq; }

    // The pending interrupt's type and then the reply's bytes. Acknowledges it.
    static Bytes takeReply() {
        out(0, 1);
        Bytes reply = {static_cast<u8>(in(3) & 7)};
        while (in(0) & 0x20)
            reply.push_back(in(1));
        I_STAT() &= ~cdromIrq;
        out(3, 7);
        return reply;
    }

    // The reply whose interrupt comes after exactly so many cycles.
    static Bytes replyAfter(u32 cycles) {
        pass(cycles - 1);
        EXPECT_FALSE(interrupted());
        pass(1);
        EXPECT_TRUE(interrupted());
        return takeReply();
    }

    static Bytes command(u8 number, const Bytes& parameters = {}) {
        send(number, parameters);
        return replyAfter(0x800);
    }

    static void expectSilence() {
        for (int i = 0; i < 3; ++i)
            pass(sectorTime);
        EXPECT_FALSE(interrupted());
    }
};
