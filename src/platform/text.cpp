/*
 * Draws formatted text straight into the pixels of a 16-bit screen. gp2x_printf moves the pen and
 * draws through the pointer gp2x_printfchar, which is null until gp2x_printf_init sets it, so that
 * call must come before the first text. The pen is part of the font and carries over to the next
 * call.
 */
#include "platform/text.h"

#include "platform/glyphs.h"
#include "platform/gp2x.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

void gp2x_printfchar15(gp2x_font* font, u8 c) {
    const HostScreen screen = *gp2x_sdlwrapper_screen;
    const gp2x_font pen = *font;
    // The pitch counts bytes, and a pixel takes two.
    const int stride = screen.pitch / 2;
    const auto pixelCount = static_cast<unsigned>(stride * screen.height);

    // Text that passes the right edge runs on at the left, one row down.
    for (int row = 0; row < pen.h; ++row) {
        const u8 shape = pen.data[c * glyphHeight + row];
        // A position before the first pixel turns into a huge unsigned number, so the one
        // comparison below rejects both ends of the screen.
        auto pixel = static_cast<unsigned>(pen.x + (pen.y + row) * stride);
        for (int bit = pen.wmask; bit != 0 && pixel < pixelCount; bit >>= 1, ++pixel) {
            if (shape & bit)
                screen.pixels[pixel] = static_cast<u16>(pen.fg);
            else if (pen.solid)
                screen.pixels[pixel] = static_cast<u16>(pen.bg);
        }
    }
}

void gp2x_printf_init(gp2x_font* font, int w, int h, const u8* data, int fg, int bg, int solid) {
    *font = {0, 0, w, 1 << (w - 1), h, fg, bg, solid, data};
    gp2x_printfchar = gp2x_printfchar15;
}

void gp2x_printf(gp2x_font* font, int x, int y, const char* format, ...) {
    char text[4096];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    gp2x_font& pen = font ? *font : gp2x_default_font;
    const int startX = x >= 0 ? x : pen.x;
    const int startY = y >= 0 ? y : pen.y;
    pen.x = startX;
    pen.y = startY;

    for (const char c : std::string_view(text)) {
        switch (c) {
        case '\n':
            pen.x = startX;
            pen.y += pen.h;
            break;
        case '\r': pen.x = startX; break;
        // Goes back to where the whole text began, not back by one character.
        case '\b':
            pen.x = startX;
            pen.y = startY;
            break;
        default: gp2x_printfchar(&pen, static_cast<u8>(c)); pen.x += pen.w;
        }
    }
}
