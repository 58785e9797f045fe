#pragma once

// The home directory's path taken apart for a walk from its drive's root.

#include <cstdint>
#include <string_view>

#include "getbaits/fat_reader.h"

namespace getbaits {

struct HomePath {
  std::uint8_t drive = 0;        // 0 = A:
  std::string_view directories;  // the names below the root
};

// Takes apart a full DOS path ("C:\GUARD", "c:/guard/", "C:\"); false
// without a drive letter and root, or with a name that has no 8.3 form or
// is "..", which the setup never writes.
bool ParseHomePath(std::string_view path, HomePath& home);

// The next directory of rest in entry form, rest moved past it; false when
// none is left. "." and empty names are passed over.
bool TakeDirectory(std::string_view& rest, EntryName& name);

}  // namespace getbaits
