/*
 * Reads the emulator's RGB565 screen back as pixels, as a picture or as text, and writes pictures
 * out as PNG files. Text is recognised by turning each character cell into a bitmap and looking
 * that up in the font the program draws with. The PNG is assembled in memory, chunk by chunk, and
 * written in one go.
 */
#include "support/screen.h"

#include "platform/glyphs.h"
#include "platform/gp2x.h"
#include "support/files.h"

#include <algorithm>
#include <zlib.h>

namespace {

// Any pixel but black counts as lit, with the leftmost in the highest bit. The search starts at
// the space, so an empty cell reads as a blank.
char glyphAt(int x, int y) {
    u8 rows[glyphHeight] = {};
    for (int row = 0; row < glyphHeight; ++row) {
        for (int column = 0; column < glyphWidth; ++column)
            rows[row] = static_cast<u8>(rows[row] << 1 | (screenPixel(x + column, y + row) != 0));
    }
    for (char c = ' '; c <= '~'; ++c) {
        if (std::equal(rows, rows + glyphHeight, &gp2x_fontf[c * glyphHeight]))
            return c;
    }
    return '?';
}

void appendBigEndian(Bytes& bytes, std::size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<u8>(value >> shift));
}

// The length covers the data alone, but the checksum covers type and data, so `start` is taken
// after the length is written.
void appendChunk(Bytes& png, std::string_view type, const Bytes& data) {
    appendBigEndian(png, data.size());
    const std::size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    appendBigEndian(png, crc32_z(0, &png[start], png.size() - start));
}

} // namespace

Picture screenPicture() {
    const HostScreen& screen = *gp2x_sdlwrapper_screen;
    Picture picture;
    for (int y = 0; y < screen.height; ++y) {
        // The pitch is in bytes and may include padding, which the picture leaves out.
        const u16* row = screen.pixels + y * (screen.pitch / 2);
        picture.insert(picture.end(), row, row + screen.width);
    }
    return picture;
}

u16 screenPixel(int x, int y) {
    return gp2x_sdlwrapper_screen_pixels[x + y * (gp2x_sdlwrapper_screen->pitch / 2)];
}

std::string screenText(int x, int y) {
    std::string text;
    for (; x + glyphWidth <= gp2x_sdlwrapper_screen->width; x += glyphWidth)
        text += glyphAt(x, y);
    // For a blank line the search gives npos, and npos + 1 is 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void savePng(const std::string& path, const Picture& picture, int width) {
    Bytes rows;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (i % width == 0)
            rows.push_back(0); // The row is not filtered.
        // Widens each channel to the full range: red 31 becomes 255, and 16 becomes 131.
        rows.push_back(static_cast<u8>((picture[i] >> 11) * 255 / 31));
        rows.push_back(static_cast<u8>((picture[i] >> 5 & 63) * 255 / 63));
        rows.push_back(static_cast<u8>((picture[i] & 31) * 255 / 31));
    }
    uLongf size = compressBound(rows.size());
    Bytes compressed(size);
    compress(compressed.data(), &size, rows.data(), rows.size());
    // compress has replaced the upper bound in `size` with the length it really used.
    compressed.resize(size);

    Bytes header;
    appendBigEndian(header, width);
    appendBigEndian(header, picture.size() / width);
    for (const u8 field : {8, 2, 0, 0, 0}) // Eight bits for each of red, green and blue.
        header.push_back(field);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    writeFile(path, png);
}
