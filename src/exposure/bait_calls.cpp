#include "exposure/bait_calls.h"

#include <cstdint>
#include <string>

#include "fingerprints/fingerprint_files.h"
#include "host/path_names.h"
#include "host/settings_file.h"

namespace exposure {
namespace {

using platform::DosResult;
using platform::Handle;

// Every entry a search may show: hidden and system baits too.
constexpr std::uint8_t kSearchAttributes = platform::kAttributeHidden | platform::kAttributeSystem;
// The attributes a file's set may carry: a value with any other bit is not set back.
constexpr std::uint8_t kFileAttributes = platform::kAttributeReadOnly | platform::kAttributeHidden |
                                         platform::kAttributeSystem | platform::kAttributeArchive;

void CloseQuietly(platform::Services& pc, Handle handle) {
  static_cast<void>(pc.Close(handle));  // opened for reading only: a close loses nothing
}

}  // namespace

void PassThroughCalls(platform::Services& pc, std::string_view name, bool& extendedOpen) {
  const std::string path = fingerprints::HomePath(name);
  // The answers are an infector's to act on; the check after the exposure
  // reads the bait itself.
  if (pc.FindFirst(path, kSearchAttributes).ok()) {
    static_cast<void>(pc.FindNext());  // the search's end, or another match: either is the call
  }
  // A control block holds a drive and a bare name, searched in the current
  // directory of that drive, which the run made the home directory.
  if (!name.empty() && name.find_first_of("\\/:") == std::string_view::npos) {
    std::string blockName(host::settings.homeDir, 0,
                          host::PathDrive(host::settings.homeDir) ? 2 : 0);
    blockName += name;
    if (pc.FcbFindFirst(blockName).ok()) {
      static_cast<void>(pc.FcbFindNext());  // as FindNext above
    }
  }
  const DosResult<std::uint8_t> attributes = pc.GetAttributes(path);
  if (attributes.ok() && (attributes.value & ~kFileAttributes) == 0) {
    static_cast<void>(pc.SetAttributes(path, attributes.value));  // the value it had: no change
  }
  const DosResult<Handle> opened = pc.Open(path, platform::Access::kRead);
  if (opened.ok()) {
    static_cast<void>(pc.GetDateTime(opened.value));  // only looked at, as an infector does
    CloseQuietly(pc, opened.value);
  }
  if (extendedOpen) {
    const DosResult<Handle> reopened = pc.ExtendedOpen(path, platform::Access::kRead);
    if (reopened.ok()) {
      CloseQuietly(pc, reopened.value);
    } else if (reopened.error == platform::kInvalidFunction) {
      extendedOpen = false;
    }
  }
}

}  // namespace exposure
