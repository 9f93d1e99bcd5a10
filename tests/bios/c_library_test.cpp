/*
 * Calls C library functions of the kernel's A0 table, and a few of B0, by number, then checks the
 * value left in v0 and the bytes left in guest memory. String, memory, number and character
 * functions run from tables of cases. The strtok, setjmp with longjmp, and malloc tests are
 * sequences instead, since each of their calls builds on what the calls before it left behind.
 */
#include "bios/kernel_calls.h"

using CLibrary = KernelTest;
RUN_ON_EACH_CORE(CLibrary);

TEST_P(CLibrary, StringAndMemoryCalls) {
    // Neither operand is aligned, and positions come back in the uncached window.
    constexpr u32 p = 0xa0030001, q = 0x80040003;
    using namespace std::string_literals;
    const struct {
        u32 number;
        std::string first, second;
        u32 a1, a2, v0;
        // A case that leaves this at its default checks that the call did not change its first
        // operand. Expectations with zeros inside need the `s` suffix, since a plain literal would
        // end at the first zero.
        std::string firstAfter = first;
    } cases[] = {
        {0x10, " \t-42x", "", 0, 0, 0xffffffd6}, // atoi
        {0x10, "+99999999999999999999999", "", 0, 0, 0x7fffffff},
        {0x11, "-2147483649", "", 0, 0, 0x80000000}, // atol
        {0x11, "- 1", "", 0, 0, 0},
        {0x15, "ab", "cd", q, 0, p, "abcd\0#"s},  // strcat
        {0x16, "ab", "cde", q, 2, p, "abcd\0#"s}, // strncat
        {0x17, "abc", "abd", q, 0, 0xffffffff},   // strcmp
        {0x17, "a\xe9", "a", q, 0, 0xe9},
        {0x18, "abc", "abz", q, 2, 0}, // strncmp
        {0x18, "ab", "abz", q, 3, 0u - 'z'},
        {0x19, "abcd", "x", q, 0, p, "x\0cd"s},    // strcpy
        {0x1a, "abcde", "x", q, 3, p, "x\0\0de"s}, // strncpy
        {0x1a, "abcde", "wxyz", q, 2, p, "wxcde"s},
        {0x1b, "abc", "", 0, 0, 3},                // strlen
        {0x1c, "abab", "", 0x100 | 'b', 0, p + 1}, // index
        {0x1d, "abab", "", 'b', 0, p + 3},         // rindex
        {0x1e, "abab", "", 0x100, 0, p + 4},       // strchr
        {0x1f, "abab", "", 'z', 0, 0},             // strrchr
        {0x20, "abc\xe9", "\xe9z", q, 0, p + 3},   // strpbrk
        {0x20, "abc", "z", q, 0, 0},
        {0x21, "abac", "ba", q, 0, 3}, // strspn
        {0x21, "\xff\xff\x01", "\xff", q, 0, 2},
        {0x22, "abac", "zc", q, 0, 3},      // strcspn
        {0x24, "aabac", "ac", q, 0, p + 3}, // strstr
        {0x24, "abc", "", q, 0, p},
        {0x24, "abc", "cd", q, 0, 0},
        {0x27, "abcd", "", p + 2, 2, untouched, "abab"}, // bcopy
        {0x28, "abcd", "", 2, 0, untouched, "\0\0cd"s},  // bzero
        {0x29, "a\0c"s, "a\0a"s, q, 3, 2},               // bcmp
        {0x2a, "abcd", "x\0z"s, q, 3, p, "x\0zd"s},      // memcpy
        {0x2b, "abcd", "", 0x100 | 'x', 3, p, "xxxd"},   // memset
        {0x2c, "abcd", "", p + 1, 3, p, "bcdd"},         // memmove
        {0x2d, "a", "b", q, 0, 0},                       // memcmp
        {0x2e, "a\0c"s, "", 'c', 3, p + 2},              // memchr
        {0x2e, "abc", "", 'c', 2, 0},
        {0x3c, "%s%n", "", q, q, untouched}, // putchar
        {0x3e, "%s%n", "", q, q, untouched}, // puts
        {0x3f, "%s%n", "", q, q, untouched}, // printf
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.number << " " << c.first);
        // The filler shows where writing stopped: strcat of "ab" and "cd" must leave "abcd", a
        // zero and then an untouched '#'.
        putBytes(p, Bytes(32, '#'));
        putText(p, c.first);
        putText(q, c.second);
        EXPECT_EQ(call({0xa0, c.number}, {p, c.a1, c.a2}), c.v0);
        EXPECT_EQ(guestBytes(p, c.firstAfter.size()),
                  Bytes(c.firstAfter.begin(), c.firstAfter.end()));
    }

    // The B0 table's putchar and puts.
    for (const u32 number : {0x3d, 0x3f})
        EXPECT_EQ(call({0xb0, number}, {p}), untouched) << std::hex << number;
    // memmove copies from the end when the destination lies behind the source.
    putText(p, "abcd");
    // Copied from the front, 'a' would overwrite 'b' before it was read and the text would become
    // "aaaa".
    EXPECT_EQ(call({0xa0, 0x2c}, {p + 1, p, 3}), p + 1);
    EXPECT_EQ(guestText(p), "aabc");
}

TEST_P(CLibrary, NumberAndCharacterCalls) {
    // 0x80000000 has no positive counterpart in 32 bits and comes back as it is. 0x161 and 0x141
    // are 'a' and 'A' plus 0x100; they come back unchanged, so more than the low byte decides what
    // is a letter.
    const struct {
        u32 number, a0, v0;
    } cases[] = {
        {0x0e, 0xfffffffb, 5},
        {0x0e, 5, 5},
        {0x0f, 0x80000000, 0x80000000},
        // The letters' ends and the characters just outside them.
        {0x25, 'a', 'A'},
        {0x25, 'z', 'Z'},
        {0x25, '`', '`'},
        {0x25, '{', '{'},
        {0x25, 0x161, 0x161},
        {0x26, 'A', 'a'},
        {0x26, 'Z', 'z'},
        {0x26, '@', '@'},
        {0x26, '[', '['},
        {0x26, 0x141, 0x141},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call({0xa0, c.number}, {c.a0}), c.v0) << std::hex << c.number << " " << c.a0;

    std::srand(7);
    // The guest's generator must draw the host's number for the same seed, scaled from 31 bits to
    // 1 through 32767: 0 gives 1, and 0x7fffffff gives 1 + 32766. The product can take 46 bits,
    // hence u64.
    const u64 first = std::rand();
    call({0xa0, 0x30}, {7});
    EXPECT_EQ(call({0xa0, 0x2f}), 1 + first * 32767 / 0x80000000);

    writeFile(folder / "input", Bytes{0xff});
    ASSERT_TRUE(std::freopen((folder / "input").c_str(), "rb", stdin));
    // The byte must arrive as 255, not widened as a signed char to 0xffffffff. The next call finds
    // the file at its end.
    EXPECT_EQ(call({0xa0, 0x3b}), 0xffu);
    EXPECT_EQ(call({0xb0, 0x3c}), failed);
}

TEST_P(CLibrary, StrtokGoesOnWhereItStopped) {
    constexpr Call strtok{0xa0, 0x23};
    EXPECT_EQ(call(strtok, {0, name(",")}), 0u);
    EXPECT_EQ(call(strtok, {putText(buffer, ",a,;bc;d"), name(",")}), buffer + 1);
    EXPECT_EQ(guestText(buffer), ",a");
    // The first call put a zero over the comma at index 2, so the rest is ";bc;d". The delimiters
    // may change between calls: now ';' is skipped too, and "bc" starts at index 4.
    EXPECT_EQ(call(strtok, {0, name(",;")}), 0x30004u);
    EXPECT_EQ(guestText(0x30004), "bc");
    EXPECT_EQ(call(strtok, {0, name(",;")}), 0x30007u);
    EXPECT_EQ(call(strtok, {0, name(",;")}), 0u);
}

TEST_P(CLibrary, OperandsEndWithTheirRegion) {
    // These are the last four bytes of the 2 MB of RAM, with no terminator, so each call has to
    // stop at the end by itself. An address that wrapped round would show in the low RAM saved
    // below.
    const u32 last = putBytes(0x801ffffc, {'a', 'b', 'c', 'd'});
    const Bytes lowRam = guestBytes(0, 0x100);
    EXPECT_EQ(call({0xa0, 0x1b}, {last}), 4u);
    call({0xa0, 0x15}, {last, name("more")});
    call({0xa0, 0x2b}, {last + 2, 'x', 0xffffffff});
    EXPECT_EQ(guestBytes(last, 4), (Bytes{'a', 'b', 'x', 'x'}));
    EXPECT_EQ(guestBytes(0, 0x100), lowRam);
}

TEST_P(CLibrary, LongjmpReturnsFromSetjmpAgain) {
    const u32 kept[] = {sp, fp, s0, s1, s2, s3, s4, s5, s6, s7, gp};
    Code spoil;
    for (const u32 r : kept)
        spoil += ori(r, zero, 0);
    // t5 counts the returns from setjmp; a result of 0 is passed on as it is.
    for (const u32 result : {9u, 0u}) {
        // Each register gets a value of its own, so that two swapped in the buffer would be
        // noticed.
        for (const u32 r : kept)
            gpr(r) = 100 + r;
        // On the first pass t5 is 1, so the code falls through, clears the registers and jumps
        // back to setjmp's return. On the second it is 2, and the branch skips the delay slot's
        // nop and all of `jump`.
        const Code jump = {spoil, callCode({0xa0, 0x14}, {buffer, result})};
        ASSERT_TRUE(run({li(t5, 0), callCode(sys::setjmp, {buffer}), addiu(t5, t5, 1),
                         ori(t6, zero, 2), beq(t5, t6, 1 + jump.size()), nop, jump}));
        EXPECT_EQ(gpr(v0), result);
        EXPECT_EQ(gpr(t5), 2u);
        for (u32 i = 0; i < std::size(kept); ++i) {
            EXPECT_EQ(gpr(kept[i]), 100 + kept[i]);
            // The buffer's layout counts too: from its second word on, it holds the registers in
            // the order of `kept`.
            EXPECT_EQ(word(buffer + 4 + 4 * i), 100 + kept[i]);
        }
    }
}

TEST_P(CLibrary, MallocHandsOutAlignedBlocksInsideTheHeap) {
    EXPECT_EQ(call(sys::malloc, {4}), 0u);

    call(sys::InitHeap, {0xa0100000, 0x200});
    putBytes(0x80100200, Bytes(16, 0xee));
    // Each block has a 16-byte header and a size rounded up to a word. The first block's data ends
    // at 0x110, so the second's begins at 0x120; its one byte takes four, so the third's begins at
    // 0x134.
    EXPECT_EQ(call(sys::malloc, {0x100}), 0x80100010u);
    EXPECT_EQ(call(sys::malloc, {1}), 0x80100120u);
    EXPECT_EQ(call(sys::malloc, {0}), 0x80100134u);
    // The next data would start at 0x144, which leaves 0xbc bytes of the heap's 0x200. 0xbd is one
    // too many, and 0xfffffffd would become 0 if rounding it up were allowed to overflow.
    for (const u32 tooLarge : {0xbdu, 0xfffffffdu})
        EXPECT_EQ(call(sys::malloc, {tooLarge}), 0u);
    EXPECT_EQ(call(sys::malloc, {0xbc}), 0x80100144u);
    EXPECT_EQ(call(sys::malloc, {0}), 0u);
    EXPECT_EQ(guestBytes(0x80100200, 16), Bytes(16, 0xee));

    // A heap that would reach the end of RAM stops a word short of it.
    for (const auto& [size, kept] :
         {std::pair{0xffffu, 0xffffu}, {0x10000, 0xfffc}, {0x20000, 0xfffc}}) {
        call(sys::InitHeap, {0x801f0000, size});
        EXPECT_EQ(word(0x801f0004), kept) << std::hex << size;
    }
    EXPECT_EQ(call(sys::malloc, {0xfff0}), 0u);

    // The second header is made to lead back to the first, into itself, and to itself.
    EXPECT_EQ(call(sys::malloc, {16}), 0x801f0010u);
    // The second header lies at 0x801f0020 and its link 8 bytes in. Following any of these links
    // would never reach the end of the list, so malloc has to give up and return 0.
    for (const u32 link : {0x801f0000, 0x801f0028, 0x801f0020}) {
        place(0x801f0028, link);
        ASSERT_EQ(call(sys::malloc, {16}), 0u) << std::hex << link;
    }
}
