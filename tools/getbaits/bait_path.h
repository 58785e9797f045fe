#pragma once

// A bait's full DOS path, resolved as DOS resolves it from its drive's root:
// "." names stay where they are, ".." goes up a directory, never above the
// root. The result is kept as text, for the host's direct reads, and is
// walked name by name on the drive's own file system.

#include <array>
#include <cstdint>
#include <string_view>

#include "getbaits/fat_reader.h"

namespace getbaits {

// The longest path kept, resolved: DOS's own limit is lower, a folder's
// host may go further.
inline constexpr std::size_t kLongestPath = 260;

class BaitPath {
 public:
  // Resolves path ("C:\GUARD\..\GUARD\BAIT5.EXE", "c:/guard/./b.com"); false
  // without a drive letter and root, when it does not fit, or when no file
  // name is left at the end. Names need no 8.3 form here: a host that keeps
  // its drives as folders has longer ones.
  bool Resolve(std::string_view path);

  std::uint8_t Drive() const { return drive_; }  // 0 = A:
  // The file's directory as a full path ("C:\GUARD", "C:\" for the root).
  std::string_view Directory() const { return {text_.data(), nameAt_ > 3 ? nameAt_ - 1 : 3}; }
  // The directories below the root, separated by "\" ("GUARD\HOME").
  std::string_view Directories() const { return {text_.data() + 3, nameAt_ > 3 ? nameAt_ - 4 : 0}; }
  std::string_view Name() const { return {text_.data() + nameAt_, length_ - nameAt_}; }

 private:
  std::array<char, kLongestPath> text_{};
  std::size_t length_ = 0;
  std::size_t nameAt_ = 0;
  std::uint8_t drive_ = 0;
};

// The next directory of rest in entry form (zeros for a name without one,
// which no directory entry bears), rest moved past it; false when none is
// left.
bool TakeDirectory(std::string_view& rest, EntryName& name);

}  // namespace getbaits
