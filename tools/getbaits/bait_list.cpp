#include "getbaits/bait_list.h"

namespace getbaits {

bool ParseBaitList(std::string_view text, BaitPaths& paths) {
  for (BaitPath& path : paths) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos || !path.Resolve(text.substr(0, end))) {
      return false;
    }
    text.remove_prefix(end + 2);
  }
  return text.empty();
}

bool ReadBaitList(platform::Services& pc, char* buffer, std::uint16_t size, BaitPaths& paths) {
  const platform::DosResult<platform::Handle> file = pc.Open(kListName, platform::Access::kRead);
  if (!file.ok()) {
    return false;
  }
  // A list that fills the buffer is taken as too long: the longest one
  // leaves room.
  std::uint16_t length = 0;
  bool failed = false;
  while (length < size) {
    const platform::DosResult<std::uint16_t> got =
        pc.Read(file.value, buffer + length, static_cast<std::uint16_t>(size - length));
    failed = !got.ok();
    if (failed || got.value == 0) {
      break;
    }
    length = static_cast<std::uint16_t>(length + got.value);
  }
  const bool closed = pc.Close(file.value) == platform::kNoError;
  return closed && !failed && length < size && ParseBaitList({buffer, length}, paths);
}

}  // namespace getbaits
