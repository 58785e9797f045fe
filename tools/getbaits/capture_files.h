#pragma once

// The capture files the bait tool leaves in the current directory: the
// baits' directory entries in DISKENT.SEC, each bait's bytes in DISKIMGn.SEC.
// A file is left only whole: one whose write failed is deleted again.

#include <array>
#include <cstdint>
#include <string_view>

#include "getbaits/fat_reader.h"
#include "platform/platform.h"

namespace getbaits {

inline constexpr std::size_t kBaitCount = 5;
inline constexpr std::string_view kEntriesName = "DISKENT.SEC";

// The entries of baits 1 to 5 in order; all zero for a bait not found.
using BaitEntries = std::array<DirectoryEntry, kBaitCount>;

// The name of bait index 0's image and on: "DISKIMG1.SEC".
using ImageName = std::array<char, 12>;
ImageName ImageNameOf(std::size_t bait);
inline std::string_view View(const ImageName& name) {
  return {name.data(), name.size()};
}

// Deletes every capture file an earlier run left; false when one is there
// and cannot be deleted.
bool RemoveCaptures(platform::Services& pc);

// Writes DISKENT.SEC; false, and none left, when that fails.
bool WriteEntries(platform::Services& pc, const BaitEntries& entries);

// A bait's image as it is written: bytes given to Take go to the file.
class ImageFile final : public ByteSink {
 public:
  ImageFile(platform::Services& pc, std::size_t bait);
  bool Take(const char* bytes, std::uint16_t count) override;
  // Closes the file, kept when the bytes were complete and all written;
  // false when the file could not be made or written.
  bool Finish(bool complete);

 private:
  platform::Services& pc_;
  ImageName name_;
  platform::Handle handle_ = 0;
  bool open_ = false;
  bool failed_ = false;
};

}  // namespace getbaits
