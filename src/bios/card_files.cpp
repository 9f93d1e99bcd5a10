// The kernel's file system on the memory cards, and its calls for single sectors. Block 0 of a card
// is the directory: its sector n, a frame, describes the file whose data begin in block n.
#include "bios/calls.h"
#include "bios/events.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"
#include "pad/memory_card.h"

#include <algorithm>
#include <optional>

namespace bios {
namespace {

constexpr u32 blockSize = 8192;
constexpr u32 blockCount = cardSize / blockSize;
constexpr u32 noBlock = 0;

// The high nibble of a frame's state.
constexpr u8 stateInUse = 0x50;
constexpr u8 stateDeleted = 0xa0;

// Marks the frames that open has made. Their state's low nibble is the file's number of blocks,
// and the blocks after the first have no frame of their own.
constexpr std::array<u8, 2> kernelMark = {'B', 'I'};

struct McdDirectoryFrame {
    u8 state;
    u8 unused[3];
    u32 size;
    std::array<u8, 2> mark;
    u8 name[117];
    u8 checksum;

    bool inUse() const { return (state & 0xf0) == stateInUse; }
    u32 blocks() const { return mark == kernelMark ? std::max(state & 0x0f, 1) : 1; }
};

static_assert(offsetof(McdDirectoryFrame, name) == 10);
static_assert(sizeof(McdDirectoryFrame) == cardSectorSize);

// The flags of open. Above them is the number of blocks of a new file.
constexpr u32 flagCreate = 1u << 9;
constexpr u32 flagNoWait = 1u << 15;

constexpr u32 standardOutput = 1;
constexpr u32 firstCardDescriptor = 2; // Each card has one.

constexpr u32 seekFromStart = 0;
constexpr u32 seekFromHere = 1;

// The entry that firstfile and nextfile fill begins with the name.
constexpr u32 entryNameLength = 20;
constexpr u32 entrySizeAt = 24;

constexpr u32 cardsStopped = 0;
constexpr u32 cardsStarted = 1;

// As in "bu00:NAME".
constexpr std::string_view devices[] = {"bu00", "bu10"};
constexpr std::size_t deviceLength = 5;

struct CardPath {
    u32 port;
    std::string_view name;
};

std::optional<CardPath> parsePath(std::string_view path) {
    for (u32 port = 0; port < std::size(devices); ++port) {
        if (path.starts_with(devices[port]))
            return CardPath{port, path.substr(std::min(deviceLength, path.size()))};
    }
    return std::nullopt;
}

McdDirectoryFrame readFrame(const MemoryCard& card, u32 block) {
    return loadUnaligned<McdDirectoryFrame>(card.sector(block).data());
}

// If the file does not take the frame, neither does the image: later saves would build on a
// directory that is gone at the next start.
bool writeFrame(const MemoryCard& card, u32 block, McdDirectoryFrame frame) {
    const std::span<const u8> bytes(reinterpret_cast<const u8*>(&frame), sizeof frame);
    frame.checksum = cardChecksum(bytes.first(offsetof(McdDirectoryFrame, checksum)));
    const McdDirectoryFrame old = readFrame(card, block);
    if (card.write(block * cardSectorSize, bytes))
        return true;
    storeUnaligned(card.sector(block).data(), old);
    return false;
}

u32 findFile(const MemoryCard& card, std::string_view name) {
    for (u32 block = 1; block < blockCount; ++block) {
        const McdDirectoryFrame frame = readFrame(card, block);
        if (frame.inUse() && stringIn(frame.name) == name)
            return block;
    }
    return noBlock;
}

// The first of so many free blocks in a row.
u32 findRoom(const MemoryCard& card, u32 blocks) {
    u32 firstFree = 1;
    for (u32 block = 1; block < blockCount; ++block) {
        if (const McdDirectoryFrame frame = readFrame(card, block); frame.inUse())
            firstFree = std::max(firstFree, block + frame.blocks());
        else if (firstFree + blocks == block + 1)
            return firstFree;
    }
    return noBlock;
}

u32 createFile(const MemoryCard& card, std::string_view name, u32 blocks) {
    const u32 block = findRoom(card, std::max(blocks, 1u));
    if (block == noBlock)
        return noBlock;
    McdDirectoryFrame frame = readFrame(card, block);
    frame.state = static_cast<u8>(stateInUse | blocks);
    frame.size = blockSize;
    frame.mark = kernelMark;
    copyStringInto(frame.name, name);
    return writeFrame(card, block, frame) ? block : noBlock;
}

void deliverCardEvents(u32 spec) {
    deliverEvent(classCardHardware, spec);
    deliverEvent(classCardSoftware, spec);
}

// read and write: `move(card, position)` moves the a2 bytes, of which the guest's buffer has room
// for `available`, and says whether it could.
void transfer(std::size_t available, auto move) {
    const u32 port = a0 - firstCardDescriptor;
    const u32 length = a2;
    v0 = callFailed;
    if (port >= std::size(memoryCards) || available < length)
        return;
    CardFileDescriptor& file = cards.FDesc[a0];
    const u64 position = u64{file.block} * blockSize + file.offset;
    if (file.block == noBlock || position + length > cardSize)
        return;

    u32 result = callFailed;
    if (length == 0 || move(memoryCards[port], static_cast<u32>(position))) {
        file.offset += length;
        result = file.mode & flagNoWait ? 0 : length;
    }
    deliverCardEvents(result == callFailed ? specError : specDone);
    v0 = result;
}

// Copies the name into the entry as far as it matches.
bool matchName(std::string_view pattern, std::span<const u8> name, std::span<u8> entry) {
    for (u32 i = 0; i < entryNameLength; ++i) {
        const u8 wanted = i < pattern.size() ? pattern[i] : '\0';
        if (wanted != name[i] && wanted == '*') {
            copyStringInto(entry, stringIn(name.subspan(i)));
            return true;
        }
        if (wanted != name[i] && wanted != '?')
            return false;
        entry = copyInto(entry, name.subspan(i, 1));
        if (wanted == '\0')
            return true;
    }
    return true;
}

// The entry's address, or 0 when no further file matches.
u32 searchOn(u32 entry) {
    const auto path = parsePath(cards.ffile.data());
    if (!path)
        return 0;
    const std::string_view pfile = path->name;
    while (cards.nfile < blockCount) {
        const McdDirectoryFrame frame = readFrame(memoryCards[path->port], cards.nfile++);
        if (frame.inUse() && matchName(pfile, frame.name, roomAt(entry))) {
            storeGuest(entry + entrySizeAt, blockSize);
            return entry;
        }
    }
    return 0;
}

// Leaves an empty string, and fails, if the text is too long.
bool keepString(std::span<char> kept, std::string_view text) {
    std::ranges::fill(kept, '\0');
    if (text.size() >= kept.size())
        return false;
    std::ranges::copy(text, kept.begin());
    return true;
}

// The sector calls count ports in sixteens.
const MemoryCard& cardInPort(u32 port) {
    return memoryCards[port < 0x10 ? 0 : 1];
}

void endSectorCall(bool done) {
    deliverEvent(classCardHardware, done ? specDone : specError);
    v0 = done;
}

} // namespace

void psxBios_open() {
    v0 = callFailed;
    const auto path = parsePath(stringAt(a0));
    if (!path)
        return;
    const u32 descriptor = firstCardDescriptor + path->port;
    CardFileDescriptor& file = cards.FDesc[descriptor];
    file.offset = 0;
    file.mode = a1;
    if (!keepString(file.name, path->name))
        return;

    const MemoryCard& card = memoryCards[path->port];
    u32 block = findFile(card, path->name);
    if (block == noBlock && (a1 & flagCreate))
        block = createFile(card, path->name, a1 >> 16);
    if (block != noBlock) {
        file.block = block;
        v0 = descriptor;
    }
}

void psxBios_lseek() {
    if (a0 >= cards.FDesc.size())
        v0 = callFailed;
    else if (a2 == seekFromStart)
        v0 = cards.FDesc[a0].offset = a1;
    else if (a2 == seekFromHere)
        v0 = cards.FDesc[a0].offset += a1;
}

void psxBios_read() {
    const std::span<u8> buffer = roomAt(a1, a2);
    transfer(buffer.size(), [=](const MemoryCard& card, u32 position) {
        copyInto(buffer, std::span(card.image).subspan(position));
        return true;
    });
}

void psxBios_write() {
    if (a0 == standardOutput) {
        a2 = 0; // All of it is taken, and goes nowhere.
        return;
    }
    const std::span<const u8> buffer = bytesAt(a1, a2);
    transfer(buffer.size(),
             [=](const MemoryCard& card, u32 position) { return card.write(position, buffer); });
}

void psxBios_close() {
    v0 = a0;
}

void psxBios_firstfile() {
    keepString(cards.ffile, stringAt(a0));
    cards.nfile = 1;
    v0 = searchOn(a1);
}

void psxBios_nextfile() {
    v0 = searchOn(a0);
}

void psxBios_delete() {
    v0 = 0;
    const auto path = parsePath(stringAt(a0));
    if (!path)
        return;
    const MemoryCard& card = memoryCards[path->port];
    if (const u32 block = findFile(card, path->name); block != noBlock) {
        McdDirectoryFrame frame = readFrame(card, block);
        frame.state = stateDeleted | (frame.state & 0x0f);
        v0 = writeFrame(card, block, frame);
    }
}

void psxBios_InitCARD() {
    cards.CardState = cardsStopped;
}

void psxBios_StartCARD() {
    if (cards.CardState == cardsStopped)
        cards.CardState = cardsStarted;
}

void psxBios_StopCARD() {
    if (cards.CardState == cardsStarted)
        cards.CardState = cardsStopped;
}

void psxBios__card_read() {
    const std::span<const u8> sector = cardInPort(a0).sector(a1);
    copyInto(roomAt(a2), sector);
    endSectorCall(!sector.empty());
}

void psxBios__card_write() {
    const std::span<const u8> buffer = bytesAt(a2, cardSectorSize);
    endSectorCall(a1 < cardSectorCount && buffer.size() == cardSectorSize &&
                  cardInPort(a0).write(a1 * cardSectorSize, buffer));
}

void psxBios__new_card() {}

void psxBios__bu_init() {
    deliverCardEvents(specDone);
}

// A card is always there, and its directory is always at hand.
void psxBios__card_info() {
    deliverEvent(classCardSoftware, specDone);
    v0 = 1;
}

void psxBios__card_load() {
    psxBios__card_info();
}

} // namespace bios
