// A card file of any size and contents, used through the kernel's file calls.
#include "fuzz/harness.h"

#include "pad/memory_card.h"

#include <cstdlib>

void fuzz(Input input) {
    constexpr u32 sizes[] = {cardSize, cardSize + 64, cardSize + 3904, 0, 1000, 2 * cardSize};
    constexpr u16 calls[] = {0xb032, 0xb033, 0xb034, 0xb035, 0xb036, 0xb042, 0xb043,
                             0xb045, 0xb04a, 0xb04b, 0xb04c, 0xb04e, 0xb04f, 0xb050,
                             0xa000, 0xa002, 0xa003, 0xa070, 0xa0ab, 0xa0ac};
    // Two names that the directory holds, one that it does not, and patterns.
    constexpr char names[] =
        "bu00:A\0bu00:B\0bu00:*\0bu00:?\0bu10:A\0bu00:C\0bu00:????????????????????*";

    // The directory begins with a file in every other frame, and is then damaged.
    const u32 size = input.oneOf(sizes);
    Bytes file(size, input.take());
    const std::size_t header = file.size() > cardSize ? file.size() % cardSize : 0;
    const auto directory = std::span(file).subspan(header).first(std::min<u32>(file.size(), 2048));
    for (u32 frame = 128; frame + 128 <= directory.size(); frame += 256) {
        directory[frame] = 0x50 | frame / 256;
        std::memcpy(&directory[frame + 8], frame == 128 ? "BIA" : "BIB", 4);
    }
    for (int patches = input.take() % 16; patches > 0 && !file.empty(); --patches)
        input.patch(directory);
    const std::string path = fuzzFolder() / "mcd001.mcr";
    writeFile(path, file);

    const FuzzedMachine machine;
    mips::Code program;
    while (!input.empty())
        program += takeKernelCall(input, input.oneOf(calls));
    runGuestProgram(program, {reinterpret_cast<const u8*>(names), sizeof names}, 1);

    // Whatever was done, the file has lost neither its length nor its header.
    const Bytes after = readFile(path);
    if (after.size() < file.size() ||
        !std::equal(file.begin(), file.begin() + header, after.begin()))
        std::abort();
}
