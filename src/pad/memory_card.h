// The two memory cards: images in memory, each backed by a file.
#pragma once

#include "common/config.h"

// An empty path is replaced by the handheld's usual one.
void LoadMcds(char (&path1)[pathSize], char (&path2)[pathSize]);
