#pragma once

// The capture of the baits as their drive holds them, past DOS: each bait's
// directory entry into DISKENT.SEC, bait 1 first, all zero for a bait not
// found; the bytes of each bait whose cluster chain reads whole into
// DISKIMGn.SEC. The drive is read through the host's direct file reads where
// it has them, else through its FAT file system. When a bait's drive, its
// file system or its directory cannot be read, or DISKLIST.SEC does not
// name the baits, there is no capture at all, an earlier one included.

#include "platform/platform.h"
#include "platform/sector_reads.h"

namespace getbaits {

// Exit statuses: 0 whenever DISKENT.SEC was written.
inline constexpr int kWritten = 0;
inline constexpr int kUnreadable = 1;
inline constexpr int kNotFat = 2;
inline constexpr int kNoHomeDirectory = 3;
inline constexpr int kWriteFailed = 4;
inline constexpr int kBadList = 5;

// Reads the baits' paths from DISKLIST.SEC of the current directory and
// writes the captures there, with a line on standard output that says what
// was done.
int CaptureBaits(platform::Services& pc, platform::SectorReads& sectors);

}  // namespace getbaits
