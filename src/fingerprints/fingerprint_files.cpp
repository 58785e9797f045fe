#include "fingerprints/fingerprint_files.h"

#include <algorithm>
#include <cstddef>

#include "host/settings_file.h"

namespace fingerprints {
namespace {

std::string Joined(std::string_view first, char separator, std::string_view second) {
  std::string text(first);
  text += separator;
  text += second;
  return text;
}

}  // namespace

const DriveFiles* DriveForCode(std::int16_t code) {
  for (const DriveFiles& drive : kDrives) {
    if (drive.code == code) {
      return &drive;
    }
  }
  return nullptr;
}

std::string CaptureName(const DriveFiles& drive) {
  return Joined(drive.baseName, '.', "SEC");
}

std::string FingerprintName(const DriveFiles& drive) {
  return Joined(drive.baseName, '.', "CHK");
}

std::string HomePath(std::string_view name) {
  return Joined(host::settings.homeDir, '\\', name);
}

std::string ShellPath(std::string_view name) {
  return Joined(host::settings.shellDir, '\\', name);
}

namespace {

// Only the five slots count; anything appended later is ignored.
std::string_view SlotOf(std::string_view file, int entry, std::int16_t slotBytes) {
  if (entry < 1 || entry > 5) {
    return {};
  }
  const std::size_t start = static_cast<std::size_t>(slotBytes) * (entry - 1);
  const std::string_view slots =
      file.substr(0, std::min<std::size_t>(file.size(), 5 * static_cast<std::size_t>(slotBytes)));
  if (start >= slots.size()) {
    return {};
  }
  return slots.substr(start, slotBytes);
}

}  // namespace

std::string_view Slot(std::string_view slotFile, int entry) {
  return SlotOf(slotFile, entry, kSlotBytes);
}

std::string_view EntrySlot(std::string_view entryFile, int entry) {
  return SlotOf(entryFile, entry, kEntrySlotBytes);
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
