// A disc image, raw or compressed with its index: booted from, and read through the controller.
#include "fuzz/harness.h"

#include "bus/accessors.h"
#include "bus/scheduler.h"
#include "cdrom/disc_position.h"
#include "core/dma.h"
#include "support/disc.h"
#include "support/scripted_device.h"

#include <zlib.h>

namespace {

// A sector that does not inflate ends the program, which here has to go on.
struct ProgramLeft {};

// The intact disc is built once per process, and each run damages its own copy. The patched
// sectors start at 16, and since the choice is one byte they end at 271 at the latest.
Bytes takeImage(Input& input) {
    static const Bytes sound =
        makeBootDisc(makeExecutable({1, 2, 3}), {{"DATA\\B.EXE", makeExecutable({4})}});
    Bytes image = sound;
    for (int patches = input.take() % 32; patches > 0; --patches) {
        const u32 sector = 16 + input.take() % (image.size() / rawSectorSize - 16);
        // What means most is at the beginning of a sector.
        input.patch({&image[sector * rawSectorSize], input.take() & 1 ? 256 : rawSectorSize});
    }
    // One time in two the tail is cut by up to 65535 bytes, often in the middle of a sector. The
    // remainder keeps at least one byte.
    image.resize(image.size() - (input.take() & 1 ? input.take<u16>() % image.size() : 0));
    return image;
}

void writeCompressed(Input& input, const std::string& path, const Bytes& image, u32 entrySize) {
    // The spare first byte puts the first stream at offset 1, so no stored offset is 0. Entries of
    // sectors 0 to 15 and the extra last one stay zero.
    Bytes streams(1), index(entrySize * (image.size() / rawSectorSize + 1));
    for (u32 sector = 16; sector < image.size() / rawSectorSize; ++sector) {
        u8 stream[2 * rawSectorSize];
        uLongf size = sizeof stream;
        compress2(stream, &size, &image[sector * rawSectorSize], rawSectorSize, 1);
        // An entry is a 4-byte offset and a 2-byte size. With entries of 10 bytes the last four
        // stay zero.
        storeUnaligned(&index[sector * entrySize], static_cast<u32>(streams.size()));
        storeUnaligned(&index[sector * entrySize + 4], static_cast<u16>(size));
        streams.insert(streams.end(), stream, stream + size);
    }
    for (int patches = input.take() % 4; patches > 0; --patches)
        input.patch(input.take() & 1 ? index : streams);
    // Cuts up to 15 bytes, which can leave a partial entry at the end. The first remainder keeps
    // the index from becoming empty.
    index.resize(index.size() - input.take() % index.size() % 16);
    writeFile(path, streams);
    writeFile(path + ".table", index);
}

void awaitAndAcknowledge() {
    for (const u32 cycles : {0x800u, PsxCDClock}) {
        psxRegs->cycle += cycles;
        update_hw(cycles);
    }
    // Register bank 1 is selected for the acknowledgement, then bank 0 again, where command()
    // expects its ports.
    psxMemWrite8(io::cdrom, 1);
    psxMemWrite8(io::cdrom + 3, 7);
    psxMemWrite8(io::cdrom, 0);
}

void command(u8 number, std::initializer_list<u8> parameters = {}) {
    // Parameters go first, because writing the number starts the command with those queued.
    for (const u8 parameter : parameters)
        psxMemWrite8(io::cdrom + 2, parameter);
    psxMemWrite8(io::cdrom + 1, number);
    awaitAndAcknowledge();
}

void readAsAGameDoes(u8 mode) {
    constexpr u8 setLocation = 2, read = 6, unmute = 12, setFilter = 13, setMode = 14;
    command(unmute);
    command(setFilter, {0, 0});
    command(setMode, {mode});
    // Minute, second and frame in BCD. Two seconds precede sector 0, so 00:02:16 is sector 16.
    command(setLocation, {0x00, 0x02, 0x16});
    command(read);
    psxMemWrite32(io::dmaControl, dpcrEnable(DmaChannel::cdrom));
    for (int sector = 0; sector < 12; ++sector) {
        psxMemWrite8(io::cdrom + 3, 0x80);
        psxMemWrite32(io::madr(DmaChannel::cdrom), guestData);
        // 585 words are 2340 bytes, and each sector overwrites the one before.
        psxMemWrite32(io::bcr(DmaChannel::cdrom), 585);
        psxMemWrite32(io::chcr(DmaChannel::cdrom), 0x11000000);
        awaitAndAcknowledge();
    }
}

} // namespace

void fuzz(Input input) {
    constexpr const char* names[] = {"disc.bin", "disc.z", "disc.qvk"};
    const std::string path = fuzzFolder() / input.oneOf(names);
    const u8 mode = input.take();
    const Bytes image = takeImage(input);
    if (path.ends_with(".bin"))
        writeFile(path, image);
    else
        writeCompressed(input, path, image, path.ends_with(".z") ? 6 : 10);

    const FuzzedMachine machine(path);
    if (!machine.started)
        return;
    scripted.onLeave = [] { throw ProgramLeft(); };
    try {
        EXE_HEADER header;
        CheckCdrom();
        LoadCdrom();
        LoadCdromFile("cdrom:\\DATA\\B.EXE;1", &header);
        readAsAGameDoes(mode);
    } catch (ProgramLeft) {
    }
    // The machine's destructor runs after this, outside the try block, where a throw would end the
    // process.
    scripted.onLeave = nullptr;
}
