#pragma once

#include <string>

#include "platform/platform.h"

namespace exposure {

// The bytes the scratch bait is written with: a small .COM program that ends
// with the baits' exit code. It is never run.
std::string ScratchBaitImage();

// Deletes a scratch bait an earlier run left in the home directory, under
// either of its names.
void RemoveLeftScratchBait(platform::Services& pc);

// Meets an infector that strikes on making, writing, renaming or deleting a
// program: creates the scratch bait in the home directory, writes it, closes
// it, renames it, reads it back and deletes it. Whether what was read back
// differs from what was written.
bool ScratchBaitChanged(platform::Services& pc);

}  // namespace exposure
