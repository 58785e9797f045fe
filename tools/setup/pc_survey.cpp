#include "setup/pc_survey.h"

#include <array>
#include <limits>

#include "host/error_report.h"
#include "host/file_operations.h"
#include "host/path_names.h"

namespace setup {
namespace {

constexpr std::uint8_t kDriveC = 2;
constexpr std::int16_t kHighestDriveCode = 4;
constexpr std::uint16_t kSectorBytes = 512;
constexpr std::string_view kShellName = "COMMAND.COM";
// The package's bait programs: four .COM and one MZ .EXE, for the infectors
// that strike only at those.
constexpr std::string_view kBaitNames[] = {"BAIT1.COM", "BAIT2.COM", "BAIT3.COM", "BAIT4.COM",
                                           "BAIT5.EXE"};

std::string Joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += '\\';
  path += name;
  return path;
}

[[noreturn]] void FailWithLine(platform::Services& pc, std::string_view line,
                               std::string_view message) {
  WriteLine(pc, line);
  host::Fail(pc, message);
}

// The size of the file at path, as its directory entry gives it; ends the run
// when it is missing or cannot be looked up.
std::uint32_t ExistingFileSize(platform::Services& pc, const std::string& path) {
  if (const std::string_view message = host::PathMessage(pc, path, host::Wildcards::kRefused);
      !message.empty()) {
    host::Fail(pc, message);
  }
  const platform::DosResult<platform::FoundFile> found = pc.FindFirst(path, 0);
  if (found.ok()) {
    return found.value.size;
  }
  if (found.error == platform::kFileNotFound || found.error == platform::kNoMoreFiles) {
    FailWithLine(pc, "BWSETUP: " + path + " is missing; FILELIST.INI not written",
                 host::kFileNotFound);
  }
  if (found.error == platform::kPathNotFound) {
    FailWithLine(pc, "BWSETUP: the directory of " + path + " is missing", host::kPathNotFound);
  }
  host::Fail(pc, host::MessageForDosError(pc, found.error));
}

std::string ShellDirectoryOfPc(platform::Services& pc) {
  const std::optional<std::string> comspec = pc.Environment("COMSPEC");
  const std::optional<std::string> directory =
      comspec ? ShellDirectory(*comspec) : std::optional<std::string>{};
  if (!directory) {
    FailWithLine(pc, "BWSETUP: COMSPEC names no directory of COMMAND.COM", host::kFileNotFound);
  }
  // The checker looks for COMMAND.COM there on every run; a shell of another
  // name would fail each of them.
  if (!host::FileExists(pc, Joined(*directory, kShellName))) {
    FailWithLine(pc, "BWSETUP: no COMMAND.COM in " + *directory + ", where COMSPEC points",
                 host::kFileNotFound);
  }
  return *directory;
}

}  // namespace

void WriteLine(platform::Services& pc, std::string_view text) {
  pc.WriteStandardOutput(text);
  pc.WriteStandardOutput("\r\n");
}

std::optional<std::string> ShellDirectory(std::string_view comspec) {
  const std::size_t separator = comspec.find_last_of("\\/");
  if (separator == std::string_view::npos || separator == 0) {
    return std::nullopt;
  }
  return std::string(comspec.substr(0, separator));
}

std::int16_t ReadableTopDrive(platform::SectorReads& sectors) {
  std::array<char, kSectorBytes> sector{};
  std::int16_t topDrive = 0;
  // The walk stops at the first drive that cannot be read: the checker
  // protects every drive from topDrive down to C:, and one it cannot read
  // would be reported as changed on every run.
  while (topDrive < kHighestDriveCode) {
    const auto drive = static_cast<std::uint8_t>(kDriveC + topDrive);
    if (sectors.ReadLogicalSectors(drive, 0, 1, sector.data()) != platform::kNoError) {
      break;
    }
    ++topDrive;
  }
  return topDrive;
}

host::Settings SurveyPc(platform::Services& pc, platform::SectorReads& sectors,
                        std::string_view homeDir) {
  host::Settings settings;
  settings.homeDir = homeDir;
  settings.shellDir = ShellDirectoryOfPc(pc);
  settings.topDrive = ReadableTopDrive(sectors);
  settings.memoryKb = static_cast<std::int16_t>(pc.ConventionalMemoryKb());
  for (std::size_t index = 0; index < settings.bait.size(); ++index) {
    host::BaitEntry& bait = settings.bait[index];
    bait.name = kBaitNames[index];
    const std::string path = Joined(homeDir, bait.name);
    const std::uint32_t size = ExistingFileSize(pc, path);
    if (size > static_cast<std::uint32_t>(std::numeric_limits<std::int16_t>::max())) {
      FailWithLine(pc, "BWSETUP: " + path + " is longer than the 32,767 bytes of a bait program",
                   host::kOverflow);
    }
    bait.size = static_cast<std::int16_t>(size);
  }
  return settings;
}

}  // namespace setup
