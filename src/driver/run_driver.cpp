#include "driver/run_driver.h"

#include <string>
#include <string_view>

#include "checks/bait_companions.h"
#include "checks/bait_file_check.h"
#include "checks/boot_partition_check.h"
#include "checks/memory_check.h"
#include "checks/program_file_check.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "driver/help_screen.h"
#include "driver/version_text.h"
#include "exposure/bait_exposure.h"
#include "fingerprints/fingerprint_builder.h"
#include "fingerprints/fingerprint_guard.h"
#include "host/command_runner.h"
#include "host/error_report.h"
#include "host/file_operations.h"
#include "host/settings_file.h"

namespace driver {

namespace {

constexpr std::string_view kNoPartitionTable = "! No PARTITION Table Found: None Is Protected !";

// The prompt comes back on row 16, below the help screen's frame, in white
// on black.
[[noreturn]] void CommonFinish(platform::Services& pc) {
  console::SetColours(pc, console::kBrightWhite, console::kBlack);
  console::MoveCursor(pc, 16, 1);
  host::ExitWith(pc, 0);
}

[[noreturn]] void NormalRun(platform::Services& pc) {
  fingerprints::EnsureFingerprints(pc);
  checks::CheckMemorySize(pc);
  checks::CheckBootAndPartition(pc);
  checks::CheckProgramFiles(pc);
  checks::CheckBaitFiles(pc, "BEFORE EXPOSURE", nullptr, checks::PastDos::kSkipped);
  exposure::ExposeBaitFiles(pc);
  // The sectors are captured again behind the bait screen: a virus that
  // wrote one while a bait ran is caught before the all clear is drawn.
  checks::CheckBaitFiles(pc, "AFTER EXPOSURE", checks::CheckSectorsAgain);
  console::Pause(pc, 1);
  CommonFinish(pc);
}

[[noreturn]] void BaitCheckOnly(platform::Services& pc) {
  checks::CheckBaitFiles(pc, "NO EXPOSURE OPTION SELECTED");
  console::Pause(pc, 1);
  CommonFinish(pc);
}

// Ends at once, leaving the prompt on the row below the message, white on blue.
// A PC whose fingerprint holds no partition table (the BIOS reports no hard
// disk) is told so above the box.
// A companion beside a bait would fail every check that follows: it is
// refused before any fingerprint is written.
[[noreturn]] void CreateFingerprints(platform::Services& pc) {
  checks::RefuseCompanions(pc);
  fingerprints::BuildFingerprints(pc, "ALL");
  if (!fingerprints::PartitionTableProtected(pc)) {
    console::CentreLine(pc, kNoPartitionTable, console::kBrightWhite, console::kRed, 8);
  }
  console::DrawFrame(pc, console::kBrightWhite, console::kBlue, 10, 14, 50, 12, console::kBlue);
  console::CentreLine(pc, "! Created Fingerprint Files !", console::kBrightWhite, console::kBlue,
                      11);
  host::ExitWith(pc, 0);
}

[[noreturn]] void Help(platform::Services& pc) {
  ShowHelpScreen(pc);
  console::MoveCursor(pc, 16, 1);
  CommonFinish(pc);
}

}  // namespace

std::string SwitchText(std::string_view tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  std::string text(start == std::string_view::npos ? std::string_view{} : tail.substr(start));
  for (char& byte : text) {
    if (byte >= 'a' && byte <= 'z') {
      byte = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return text;
}

void RunBaitWard(platform::Services& pc) {
  versionText = kVersionText;
  dateText = kDateText;
  // Two runs of one PC would delete each other's scripts and read each
  // other's half-written captures: a run holds the PC from here to its end.
  if (const platform::DosError error = pc.HoldPc(); error != platform::kNoError) {
    host::Fail(pc, host::MessageForDosError(pc, error));
  }
  host::ReadSettings(pc, console::ClearScreen);
  host::ChangeDirectory(pc, host::settings.homeDir);

  const std::string switchText = SwitchText(pc.CommandTail());
  if (switchText == "/NOEXP") {
    BaitCheckOnly(pc);
  }
  if (switchText == "/CREATE") {
    CreateFingerprints(pc);
  }
  if (switchText == "/H" || switchText == "/?") {
    Help(pc);
  }
  NormalRun(pc);
}

}  // namespace driver
