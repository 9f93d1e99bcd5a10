// The operations behind the GP0 commands. Each reads its packet from PacketBuffer; those that draw
// do so through the span driver that the command has chosen.
#pragma once

namespace gpu {

// Triangles: flat or Gouraud, plain or textured.
void gpuDrawF3();
void gpuDrawFT3();
void gpuDrawG3();
void gpuDrawGT3();

// Builds the triangles' table of reciprocals, then runs codeGenTest.
void xInit();

// Runs one Gouraud textured span function, on an empty span.
void codeGenTest();

// Rounded down; 0 for 0.
int Log2(int x);

// Rectangles: a plain tile, a textured sprite.
void gpuDrawT();
void gpuDrawS();

// Lines: flat, Gouraud.
void gpuDrawLF();
void gpuDrawLG();

// Rectangles of VRAM, free of the drawing environment. A load or store only starts its transfer.
void gpuLoadImage();
void gpuStoreImage();
void gpuMoveImage();
void gpuClearImage();

} // namespace gpu
