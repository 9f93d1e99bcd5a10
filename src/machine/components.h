// Starts and stops the GPU, the disc image, the SPU and the two pads together.
#pragma once

// 0, or -1 after the message of the first that fails; those already started stay so.
int InitComponents();

// Stops every component, whatever fails on the way.
int CloseComponents();
