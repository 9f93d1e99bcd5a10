// Looking at the screen as a user would.
#pragma once

#include "common/types.h"

#include <string>
#include <vector>

// RGB565, row by row.
using Picture = std::vector<u16>;

Picture screenPicture();
u16 screenPixel(int x, int y);

// Reads a line of white-on-black text in the built-in font back from the screen, without its
// trailing blanks. What is no glyph reads as '?'.
std::string screenText(int x, int y);

void savePng(const std::string& path, const Picture& picture, int width = 320);
