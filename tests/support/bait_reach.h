#pragma once

// What a resident stand-in may touch, and where it knows it runs: only a
// regular file named BAIT and a digit, that lies in the PC folder named by
// DOSPC (resolved, and not the host root) and has no other name. The
// checker's own BAITWARD.EXE and BAITWARD.CHK share the prefix and are never
// touched. Every stand-in preloaded into the programs of a run decides by
// these rules.

#include <limits.h>
#include <stdbool.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

// Resolves DOSPC into root (PATH_MAX bytes). False, root empty, when DOSPC is
// unset, cannot be resolved or is the host root: a PC that is the whole
// machine is never touched.
bool FindPcRoot(char* root);

// Whether this process runs the PC's command processor: the program named
// COMMAND.COM (any case) inside root.
bool IsCommandProcessor(const char* root);

// Whether a resolved host path names a file called BAIT and a digit
// beneath root.
bool IsBaitPath(const char* root, const char* path);

// Resolves the name a call gives, relative to folder as openat(2) reads it
// (AT_FDCWD: the working directory; an empty name: folder itself), every
// link followed, into path (PATH_MAX bytes). False when it cannot.
bool ResolveCallPath(int folder, const char* name, char* path);

// Opens the bait file at a resolved path with flags (O_RDONLY, O_RDWR or O_WRONLY | O_APPEND), a
// link in its last name refused. Returns the descriptor, or -1 unless it
// names a bait beneath root that is a regular file of one name at that path.
int OpenBait(const char* root, const char* path, int flags);

#ifdef __cplusplus
}
#endif
