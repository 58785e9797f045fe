#include "host/settings_file.h"

#include "console/console.h"
#include "host/error_report.h"

namespace host {
namespace {

constexpr std::string_view kSettingsFileName = "FILELIST.INI";
constexpr std::uint16_t kReadChunk = 512;
constexpr char kCtrlZ = 26;

// The file's bytes up to its first Ctrl-Z; nothing after one is read.
std::string ReadSettingsBytes(platform::Services& pc, platform::Handle handle) {
  std::string content;
  char buffer[kReadChunk];
  for (;;) {
    const platform::DosResult<std::uint16_t> got = pc.Read(handle, buffer, kReadChunk);
    if (!got.ok()) {
      const std::string_view message = MessageForDosError(pc, got.error);
      pc.Close(handle);
      Fail(pc, message);
    }
    const std::string_view piece(buffer, got.value);
    const std::size_t end = piece.find(kCtrlZ);
    content.append(piece.substr(0, end));
    if (got.value == 0 || end != std::string_view::npos) {
      return content;
    }
  }
}

}  // namespace

constinit Settings settings;

void ReadSettings(platform::Services& pc) {
  console::ClearScreen(pc);
  const platform::DosResult<platform::Handle> opened =
      pc.Open(kSettingsFileName, platform::Access::kRead);
  if (!opened.ok()) {
    Fail(pc, MessageForDosError(pc, opened.error));
  }
  const std::string content = ReadSettingsBytes(pc, opened.value);
  pc.Close(opened.value);

  ParsedSettings parsed = ParseSettings(content);
  if (!parsed.error.empty()) {
    Fail(pc, parsed.error);
  }
  settings = std::move(parsed.record);
}

}  // namespace host
