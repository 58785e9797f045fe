#pragma once

// DISKLIST.SEC, the list the checker leaves for the bait tool: the full DOS
// path of each bait, bait 1 first, as the checker itself opens it; five
// lines, each ended by CR LF.

#include <array>
#include <cstdint>
#include <string_view>

#include "getbaits/bait_path.h"
#include "getbaits/capture_files.h"
#include "platform/platform.h"

namespace getbaits {

inline constexpr std::string_view kListName = "DISKLIST.SEC";

using BaitPaths = std::array<BaitPath, kBaitCount>;

// Takes the list's text apart; false unless it is exactly five lines ended by
// CR LF, each a path that resolves.
bool ParseBaitList(std::string_view text, BaitPaths& paths);

// Reads DISKLIST.SEC of the current directory through buffer, of size bytes;
// false when it is not there, cannot be read, does not fit or is malformed.
bool ReadBaitList(platform::Services& pc, char* buffer, std::uint16_t size, BaitPaths& paths);

}  // namespace getbaits
