#include "fingerprints/fingerprint_files.h"

#include <algorithm>
#include <cstddef>

#include "host/settings_file.h"

namespace fingerprints {

const DriveFiles* DriveForCode(std::int16_t code) {
  for (const DriveFiles& drive : kDrives) {
    if (drive.code == code) {
      return &drive;
    }
  }
  return nullptr;
}

std::string HomePath(std::string_view name) {
  std::string path = host::settings.homeDir;
  path += '\\';
  path += name;
  return path;
}

std::string_view Slot(std::string_view slotFile, int entry) {
  if (entry < 1 || entry > 5) {
    return {};
  }
  // Only the first 160 bytes hold slots; anything appended later is ignored.
  const std::size_t start = static_cast<std::size_t>(kSlotBytes) * (entry - 1);
  const std::string_view slots =
      slotFile.substr(0, std::min<std::size_t>(slotFile.size(), kSlotFileBytes));
  if (start >= slots.size()) {
    return {};
  }
  return slots.substr(start, kSlotBytes);
}

std::string_view HeadImage(std::string_view image) {
  return image.substr(0, kSlotBytes);
}

std::string_view TailImage(std::string_view image) {
  if (image.size() <= static_cast<std::size_t>(kSlotBytes)) {
    return image;
  }
  return image.substr(image.size() - kSlotBytes);
}

}  // namespace fingerprints
