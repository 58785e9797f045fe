#pragma once

// The home directory's path taken apart for a walk from its drive's root.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace getbaits {

struct HomePath {
  std::uint8_t drive = 0;  // 0 = A:
  // The directories from the root, in entry form; "." and ".." applied.
  std::vector<std::array<char, 11>> names;
};

// A full DOS path ("C:\GUARD", "c:/guard/", "C:\"); none without a drive
// letter and root, or with a name that has no 8.3 form.
std::optional<HomePath> ParseHomePath(std::string_view path);

}  // namespace getbaits
