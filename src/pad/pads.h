// The two controller ports. Only the first has a pad in it.
#pragma once

// Life cycle; negative is failure.
int PAD1_init(long flags);
int PAD2_init(long flags);
int PAD1_open();
int PAD2_open();
int PAD1_close();
int PAD2_close();
int PAD1_shutdown();
int PAD2_shutdown();
