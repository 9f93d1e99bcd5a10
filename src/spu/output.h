// The way from the mixer to the sound device: a ring of slots, one for each frame, and a thread
// that plays them, so that the emulation never waits for the device. Call from the main thread.
#pragma once

#include "common/types.h"

#include <span>

// Where the device cannot be set up, the reason is printed and the feeds go nowhere.
void SetupSound();

// Waits for the slot being played, and closes the device.
void RemoveSound();

// Never waits: when the ring is full, the samples are dropped.
void SoundFeedStreamData(std::span<const s16> samples);
