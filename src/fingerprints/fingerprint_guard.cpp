#include "fingerprints/fingerprint_guard.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "console/version_text.h"
#include "fingerprints/fingerprint_builder.h"
#include "fingerprints/fingerprint_files.h"
#include "host/file_operations.h"
#include "host/settings_file.h"

namespace fingerprints {
namespace {

constexpr std::string_view kBootMessage = "Making Image Of The BOOT Sector";
constexpr std::string_view kAllMessage = "Initialising Fingerprint Files";
// What the run's report calls the guard's files: its screen names none.
constexpr std::string_view kGroup = "FINGERPRINT FILES";

// Pointers to the texts' zero-ended literals: a third of the room of views.
struct GuardedFile {
  const char* name;
  const char* message;
  const char* selector;
};

constexpr std::string_view kShellMessage = "Making Image Of COMMAND.COM";
constexpr std::string_view kOwnMessage = "Making Image Of BAITWARD.EXE";
constexpr std::string_view kBaitImageMessage = "Making Image Of The BAIT Files";

// The files tested after the boot-sector walk, in the order they are tested.
// The whole images come last, each rebuilt alone, so that a PC fingerprinted
// before they existed gains them without its older fingerprints being taken
// afresh from what may since have changed.
constexpr std::array<GuardedFile, 13> kOtherFiles{{
    {kHeadSlotsFile.data(), kAllMessage.data(), "ALL"},
    {kTailSlotsFile.data(), kAllMessage.data(), "ALL"},
    {kPartitionFingerprint.data(), "Making Image Of The PARTITION Table", "PT"},
    {kShellFingerprint.data(), kShellMessage.data(), "CO"},
    {kOwnFingerprint.data(), kOwnMessage.data(), "CH"},
    {kShellImage.data(), kShellMessage.data(), "CI"},
    {kOwnImage.data(), kOwnMessage.data(), "OI"},
    {kEntrySlotsFile.data(), kBaitImageMessage.data(), "BI"},
    {kBaitImages[0].data(), kBaitImageMessage.data(), "BI"},
    {kBaitImages[1].data(), kBaitImageMessage.data(), "BI"},
    {kBaitImages[2].data(), kBaitImageMessage.data(), "BI"},
    {kBaitImages[3].data(), kBaitImageMessage.data(), "BI"},
    {kBaitImages[4].data(), kBaitImageMessage.data(), "BI"},
}};

constexpr std::array<console::ScreenLine, 6> kWarningLines{{
    {3, console::kBlinking + console::kBrightWhite, "!!! WARNING !!!"},
    {5, console::kBrightWhite, "One or more of the Fingerprint files are missing."},
    {7, console::kBrightWhite, "This could be caused by one or more of the reasons below:"},
    {9, console::kBrightWhite, "1. You are running BaitWard for the first time."},
    {10, console::kBrightWhite, "2. Something or someone has deleted the files.  "},
    {12, console::kBrightWhite, "Press ANY key to rebuild the Fingerprint files"},
}};

constexpr std::int16_t kWarningBackground = console::kRed;

void Rebuild(platform::Services& pc, std::string_view message, std::string_view selector) {
  ShowMissingWarning(pc);
  console::CentreLine(pc, message, console::kBlinking + console::kBrightWhite, kWarningBackground,
                      17);
  console::Pause(pc, 2);
  BuildFingerprints(pc, selector);
}

// Hands a missing file over before its warning waits for a key, so that a
// host can say which file a wait that could not end was for.
bool Missing(platform::Services& pc, std::string_view name) {
  const std::string path = HomePath(name);
  if (host::FileExists(pc, path)) {
    return false;
  }
  pc.ReportResult(kGroup, path, platform::Finding::kMissing);
  return true;
}

}  // namespace

void EnsureFingerprints(platform::Services& pc) {
  std::int16_t& topDrive = host::settings.topDrive;
  const std::int16_t savedTopDrive = topDrive;

  // A "BS" rebuild covers the missing drive and every drive below it and
  // leaves topDrive at 1, so lowering it once more ends the walk. A value
  // that names no drive (0, negative, above 4) tests no boot-sector file.
  while (const DriveFiles* drive = DriveForCode(topDrive)) {
    if (Missing(pc, FingerprintName(*drive))) {
      Rebuild(pc, kBootMessage, "BS");
    }
    topDrive = static_cast<std::int16_t>(topDrive - 1);
  }

  for (const GuardedFile& file : kOtherFiles) {
    if (Missing(pc, file.name)) {
      Rebuild(pc, file.message, file.selector);
    }
  }

  topDrive = savedTopDrive;
  console::SetColours(pc, console::kBrightWhite, console::kBlack);
}

void ShowMissingWarning(platform::Services& pc) {
  console::SetColours(pc, console::kBrightWhite, console::kBlack);
  console::ClearScreen(pc);
  for (int beep = 0; beep < 3; ++beep) {
    console::Beep(pc);
  }
  console::DrawFrame(pc, console::kBrightWhite, kWarningBackground, 1, 5, 70, 15,
                     kWarningBackground);
  console::CentreLine(pc, console::versionText, console::kLightCyan, kWarningBackground, 1);
  console::CentreLines(pc, kWarningLines, kWarningBackground);

  // Any key will do; it is taken and not looked at. A tick's wait between
  // polls keeps the wait from spinning, and a key pressed meanwhile ends it.
  while (console::PollKey(pc).empty()) {
    pc.WaitTicks(1);
  }

  console::SetColours(pc, console::kBrightWhite, console::kBlack);
  console::ClearScreen(pc);
}

}  // namespace fingerprints
