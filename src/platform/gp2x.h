// The handheld as the emulator sees it: screen, buttons and timers, from the start screen to the
// hand-over to the launcher. Main thread only.
#pragma once

#include "platform/device.h"

constexpr int screenWidth = 320;
constexpr int screenHeight = 240;

// The current screen and its pixels; both follow a change of resolution.
inline const HostScreen* gp2x_sdlwrapper_screen = nullptr;
inline u16* gp2x_sdlwrapper_screen_pixels = nullptr;

// Opens the screen, or ends the process. The first call also waits on the start screen for START.
void gp2x_init(bool solidFont);

// Hands the device to its launcher; returns where there is none.
void gp2x_deinit();

// gp2x_deinit, and the end of the process with this status should that return.
[[noreturn]] void gp2x_leave(int status);

void gp2x_change_res(int width, int height);
void gp2x_video_RGB_clearscreen16();

// To be called once for each emulated frame, shown or not.
void gp2x_frame_done(u32 framesPerSecond);

JoystickKeyBits gp2x_joystick_read();

// All in milliseconds.
void gp2x_timer_delay(u32 duration);
void gp2x_timer_delay_raw(u32 duration);
u32 gp2x_timer_raw();
u32 gp2x_timer_read();

// Does nothing: the SPU's own thread feeds the sound device.
void gp2x_sound_frame(void* context, void* buffer, int samples);
