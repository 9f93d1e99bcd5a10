// The voice mixer, whose entry is SPU_async.
#pragma once

void resetMixer();
