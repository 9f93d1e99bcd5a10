// Reads the sectors of the disc image that `packfile` names.
#pragma once

// Life cycle; negative is failure.
int CDR_init();
int CDR_open();
int CDR_close();
int CDR_shutdown();
