// State files: a snapshot of the machine in one gzip stream, the same on every host.
#pragma once

// Each returns 0, or -1 on failure.

// A save that fails leaves an earlier file of that name as it was.
int SaveState(const char* path);

// For a machine that has just been started from the same disc. A file that VerifyState refuses
// changes nothing but the translations; after any other failure the machine must not run.
int LoadState(const char* path);

// Whether LoadState would take the whole file, without touching the machine.
int VerifyState(const char* path);

// Whether the file begins as a state file does.
int CheckState(const char* path);
