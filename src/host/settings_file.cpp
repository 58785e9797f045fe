#include "host/settings_file.h"

#include "host/error_report.h"
#include "host/path_names.h"

namespace host {
namespace {

constexpr std::string_view kSettingsFileName = "FILELIST.INI";
constexpr std::uint16_t kReadChunk = 512;
constexpr char kCtrlZ = 26;
// The most of the file that is read: a longer one cannot be held as a byte
// string on the 16-bit build, and reading on would only fill memory.
constexpr std::size_t kLongestSettingsFile = 65535;

// The file's bytes up to its first Ctrl-Z; nothing after one is read.
std::string ReadSettingsBytes(platform::Services& pc, platform::Handle handle) {
  std::string content;
  char buffer[kReadChunk];
  for (;;) {
    const platform::DosResult<std::uint16_t> got = pc.Read(handle, buffer, kReadChunk);
    if (!got.ok()) {
      const std::string_view message = MessageForDosError(pc, got.error);
      static_cast<void>(pc.Close(handle));  // the report is the read's, not the close's
      Fail(pc, message);
    }
    const std::string_view piece(buffer, got.value);
    const std::size_t end = piece.find(kCtrlZ);
    content.append(piece.substr(0, end));
    if (got.value == 0 || end != std::string_view::npos) {
      return content;
    }
    if (content.size() > kLongestSettingsFile) {
      static_cast<void>(pc.Close(handle));  // the report is the length's, not the close's
      FailOn(pc, kSettingsFileName, kOutOfStringSpace);
    }
  }
}

}  // namespace

constinit Settings settings;

void ReadSettings(platform::Services& pc, ScreenClearer clearScreen) {
  clearScreen(pc);
  const platform::DosResult<platform::Handle> opened =
      pc.Open(kSettingsFileName, platform::Access::kRead);
  if (!opened.ok()) {
    Fail(pc, MessageForDosError(pc, opened.error));
  }
  const std::string content = ReadSettingsBytes(pc, opened.value);
  static_cast<void>(pc.Close(opened.value));  // read whole: closing a read loses nothing

  ParsedSettings parsed = ParseSettings(content);
  if (!parsed.error.empty()) {
    FailOn(pc, kSettingsFileName, parsed.error);
  }
  // A bait named after a device would read and run the device, not a file;
  // one named as the scratch bait would be deleted by the exposure.
  for (const BaitEntry& entry : parsed.record.bait) {
    if (IsDeviceName(entry.name) || StartsWithName(entry.name, kScratchBaitStart)) {
      FailOn(pc, parsed.record.homeDir + "\\" + entry.name, kBadFileName);
    }
  }
  settings = std::move(parsed.record);
}

}  // namespace host
