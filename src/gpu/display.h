// Shows VRAM: the displayed picture on the screen, and the views and blitters for development.
#pragma once

#include "gpu/state.h"
#include "platform/gp2x.h"

namespace gpu {

inline u16* screenRow(s32 y) {
    return gp2x_sdlwrapper_screen_pixels + y * (gp2x_sdlwrapper_screen->pitch / 2);
}

// Fits the display area to the screen.
void gpuVideoOutput();

// Outlines a rectangle of VRAM where gpuDisplayVideoMem shows it.
void gpuDebugRect(u16 colour, unsigned long x1, unsigned long y1, unsigned long x2,
                  unsigned long y2);

// Shrinks all of VRAM onto the screen, and outlines the drawing and display areas and these two.
void gpuDisplayVideoMem();
inline Area DirtyArea;
inline Area LastDirtyArea;

// Does nothing: CLUTs are read straight from VRAM.
void clutInit();

// Each turns `lines` rows of a picture in VRAM clockwise, and stretches them into an RGB565 image
// of 480 x 640. They are named for the width and the height of the picture.
using Blitter = void (*)(const void* src, u16* dst, unsigned long lines);

extern const Blitter GPU_Blit_640_480_ROT90CW;
extern const Blitter GPU_Blit_512_480_ROT90CW_2X;
extern const Blitter GPU_Blit_384_480_ROT90CW_2X;
extern const Blitter GPU_Blit_368_480_ROT90CW_2X;
extern const Blitter GPU_Blit_320_480_ROT90CW_2X;
extern const Blitter GPU_Blit_256_480_ROT90CW_2X;
extern const Blitter GPU_Blit_512_240_ROT90CW_2X;
extern const Blitter GPU_Blit_384_240_ROT90CW_2X;
extern const Blitter GPU_Blit_368_240_ROT90CW_2X;
extern const Blitter GPU_Blit_320_240_ROT90CW_2X;
extern const Blitter GPU_Blit_256_240_ROT90CW_2X;

} // namespace gpu
