#include "setup/settings_writer.h"

#include <cstdint>

#include "host/error_report.h"
#include "host/path_names.h"

namespace setup {
namespace {

std::string Decimal(std::int16_t value) {
  std::string digits;
  int rest = value < 0 ? -static_cast<int>(value) : value;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + rest % 10));
    rest /= 10;
  } while (rest != 0);
  if (value < 0) {
    digits.insert(digits.begin(), '-');
  }
  return digits;
}

// The message is taken before the close and the delete, which would replace
// DOS's extended error.
[[noreturn]] void FailRemoving(platform::Services& pc, platform::Handle handle,
                               std::string_view path, std::string_view message) {
  static_cast<void>(pc.Close(handle));  // the report is the write's, not the close's
  static_cast<void>(pc.Delete(path));   // at best no half-written file is left; the report stands
  host::Fail(pc, message);
}

}  // namespace

std::vector<std::string> SettingsLines(const host::Settings& settings) {
  std::vector<std::string> lines{settings.homeDir, settings.shellDir, Decimal(settings.topDrive),
                                 Decimal(settings.memoryKb)};
  for (const host::BaitEntry& bait : settings.bait) {
    lines.push_back(bait.name + "," + Decimal(bait.size));
  }
  return lines;
}

void WriteSettingsFile(platform::Services& pc, std::string_view path,
                       std::span<const std::string> lines) {
  if (const std::string_view message = host::PathMessage(pc, path, host::Wildcards::kRefused);
      !message.empty()) {
    host::Fail(pc, message);
  }
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  const platform::DosResult<platform::Handle> created = pc.Create(path);
  if (!created.ok()) {
    host::Fail(pc, host::MessageForDosError(pc, created.error));
  }
  // The settings of one PC are far below one write's 65,535 bytes.
  const platform::DosResult<std::uint16_t> written =
      pc.Write(created.value, content.data(), static_cast<std::uint16_t>(content.size()));
  if (!written.ok()) {
    FailRemoving(pc, created.value, path, host::MessageForDosError(pc, written.error));
  }
  if (written.value != content.size()) {
    FailRemoving(pc, created.value, path, host::kDiskFull);
  }
  if (const platform::DosError closed = pc.Close(created.value); closed != platform::kNoError) {
    const std::string_view message = host::MessageForDosError(pc, closed);
    static_cast<void>(pc.Delete(path));  // at best no half-written file is left; the report stands
    host::Fail(pc, message);
  }
}

}  // namespace setup
