// Text on the screen, in a bitmap font.
#pragma once

#include "common/types.h"

// A font, and the pen that says where its next glyph goes.
struct gp2x_font {
    int x;
    int y;
    int w;
    int wmask; // The bit of a glyph row that is its leftmost pixel.
    int h;
    int fg; // RGB565.
    int bg;
    int solid;      // Whether the background is painted.
    const u8* data; // Ten row bytes for each glyph, whatever `h` is.
};

inline gp2x_font gp2x_default_font;

// The glyph drawer in use.
inline void (*gp2x_printfchar)(gp2x_font* font, u8 c) = nullptr;

// Draws one glyph at the pen on a 16-bit screen. The pen stays where it is.
void gp2x_printfchar15(gp2x_font* font, u8 c);

void gp2x_printf_init(gp2x_font* font, int w, int h, const u8* data, int fg, int bg, int solid);

// A null font is the default font; a negative x or y keeps the pen's column or row.
[[gnu::format(printf, 4, 5)]] void gp2x_printf(gp2x_font* font, int x, int y, const char* format,
                                               ...);
