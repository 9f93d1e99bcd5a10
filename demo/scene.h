// The picture: a lit, textured ring in front of a sky, with two counters.
#pragma once

#include "console.h"

typedef struct {
    u32 frame;
    u32 score;
    int x, y; // The ring's centre on the screen.
} Scene;

void prepareScene(void);

// Shows the picture drawn last, and draws the next one into the other buffer.
void drawScene(const Scene* scene);
