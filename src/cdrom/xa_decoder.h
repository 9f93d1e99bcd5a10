// Turns the ADPCM of an XA audio sector into 16-bit samples.
#pragma once

#include "common/xa_sector.h"

// `sub` is the sector from its subheader on. With `first`, its coding byte starts a new stream;
// otherwise it continues the one in `xa`. Returns -1 for a sample rate that does not exist.
int xa_decode_sector(xa_decode_t* xa, const u8* sub, int first);

// Whether the format and the history in `xa` are ones that the decoder can have left there.
bool canContinueXaStream(const xa_decode_t& xa);
