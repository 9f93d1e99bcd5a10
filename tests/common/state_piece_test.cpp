/*
 * Loads an eight-byte piece from gzip files that are too short or damaged, or in checking mode,
 * and compares it and its neighbours in memory with what should be there.
 */
#include "common/state_piece.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(StatePieces, WhatAStreamDoesNotHoldLoadsAsZeros) {
    const TemporaryFolder folder;
    const Bytes gzipHeader = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    Bytes damaged = gzipHeader;
    // After the ten header bytes, 0xff announces a deflate block of the reserved type 3, so
    // inflating fails at once.
    damaged.resize(40, 0xff);
    const struct {
        const char* name;
        Bytes file;
        int mode;
        Bytes loaded;
    } cases[] = {
        {"short", gzipped(Bytes(5, 0x11)), freezeLoad, {0x11, 0x11, 0x11, 0x11, 0x11, 0, 0, 0}},
        {"damaged", damaged, freezeLoad, Bytes(8)},
        {"checked", gzipped(Bytes(5, 0x11)), freezeCheck, Bytes(8, 0xee)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "piece", c.file);
        gzFile file = gzopen((folder / "piece").c_str(), "rb");
        // Nothing before the piece is touched either.
        struct {
            u8 before;
            u8 piece[8];
            u8 after;
        } record;
        // Filled with a value other than zero, so that zeros in the piece must have been written
        // by the load.
        std::fill_n(reinterpret_cast<u8*>(&record), sizeof record, u8{0xee});
        StatePiece(file, c.mode).bytes(record.piece);
        gzclose(file);
        EXPECT_EQ(Bytes(record.piece, record.piece + 8), c.loaded);
        EXPECT_EQ(record.before, 0xee);
        EXPECT_EQ(record.after, 0xee);
    }
}

} // namespace
