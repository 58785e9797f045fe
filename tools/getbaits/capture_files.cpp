#include "getbaits/capture_files.h"

namespace getbaits {

ImageName ImageNameOf(std::size_t bait) {
  ImageName name = {'D', 'I', 'S', 'K', 'I', 'M', 'G', '1', '.', 'S', 'E', 'C'};
  name[7] = static_cast<char>(name[7] + bait);
  return name;
}

bool RemoveCaptures(platform::Services& pc) {
  bool removed = true;
  for (std::size_t bait = 0; bait <= kBaitCount; ++bait) {
    const ImageName image = ImageNameOf(bait);
    const platform::DosError error = pc.Delete(bait == kBaitCount ? kEntriesName : View(image));
    removed = removed && (error == platform::kNoError || error == platform::kFileNotFound);
  }
  return removed;
}

bool WriteEntries(platform::Services& pc, const BaitEntries& entries) {
  const platform::DosResult<platform::Handle> file = pc.Create(kEntriesName);
  if (!file.ok()) {
    return false;
  }
  bool written = true;
  for (const DirectoryEntry& entry : entries) {
    const platform::DosResult<std::uint16_t> wrote =
        pc.Write(file.value, entry.data(), static_cast<std::uint16_t>(entry.size()));
    written = written && wrote.ok() && wrote.value == entry.size();
  }
  if (pc.Close(file.value) != platform::kNoError || !written) {
    static_cast<void>(pc.Delete(kEntriesName));  // at best; the caller reports the failure
    return false;
  }
  return true;
}

ImageFile::ImageFile(platform::Services& pc, std::size_t bait) : pc_(pc), name_(ImageNameOf(bait)) {
  const platform::DosResult<platform::Handle> file = pc_.Create(View(name_));
  open_ = file.ok();
  failed_ = !open_;
  handle_ = file.value;
}

bool ImageFile::Take(const char* bytes, std::uint16_t count) {
  if (failed_) {
    return false;
  }
  const platform::DosResult<std::uint16_t> wrote = pc_.Write(handle_, bytes, count);
  failed_ = !wrote.ok() || wrote.value != count;
  return !failed_;
}

bool ImageFile::Finish(bool complete) {
  if (open_) {
    failed_ = pc_.Close(handle_) != platform::kNoError || failed_;
    open_ = false;
    if (failed_ || !complete) {
      // A short image would stand for a changed bait.
      static_cast<void>(pc_.Delete(View(name_)));  // at best; a failed write is reported
    }
  }
  return !failed_;
}

}  // namespace getbaits
