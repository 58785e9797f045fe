#include "checks/program_file_check.h"

#include <string>
#include <string_view>

#include "checks/change_alert.h"
#include "checks/current_file.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "fingerprints/fingerprint_files.h"
#include "host/command_runner.h"
#include "host/file_images.h"
#include "host/file_operations.h"

namespace checks {
namespace {

constexpr std::string_view kTitle = "Checking COMMAND.COM and BAITWARD.EXE ...";

// Compares the head of currentFile, found at livePath, with its fingerprint,
// then the whole file with its image, and shows the result on row. An empty
// head never passes: a program of no bytes, or one missing, is nothing that
// could have been checked.
void CompareProgram(platform::Services& pc, std::string_view livePath,
                    std::string_view fingerprintName, std::string_view imageName, std::int16_t code,
                    std::int16_t row) {
  const std::string live = host::ReadHead(pc, livePath, fingerprints::kProgramHeadBytes);
  const std::string stored =
      host::ReadHead(pc, fingerprints::HomePath(fingerprintName), fingerprints::kProgramHeadBytes);
  std::string line;
  if (live.empty() || live != stored ||
      !host::SameWholeFiles(pc, livePath, fingerprints::HomePath(imageName))) {
    CountChange(pc, code);
    line = "! ERROR " + currentFile + " CHANGED !";
    pc.ReportResult(kTitle, currentFile, platform::Finding::kChanged);
  } else {
    line = currentFile + "                 OK \xFB";
    pc.ReportResult(kTitle, currentFile, platform::Finding::kUnchanged);
  }
  console::CentreLine(pc, line, console::kBrightWhite, console::kBlack, row);
}

}  // namespace

void CheckProgramFiles(platform::Services& pc) {
  console::ClearScreen(pc);
  console::SectionBanner(pc, kTitle);
  currentFile = fingerprints::kShellName;
  const std::string shell = fingerprints::ShellPath(currentFile);
  if (!host::FileExists(pc, shell)) {
    ReportMissingShell(pc);
  }
  CompareProgram(pc, shell, fingerprints::kShellFingerprint, fingerprints::kShellImage,
                 kShellChanged, 5);
  currentFile = fingerprints::kOwnName;
  CompareProgram(pc, fingerprints::HomePath(currentFile), fingerprints::kOwnFingerprint,
                 fingerprints::kOwnImage, kOwnExecutableChanged, 6);
  if (changeCount != 0) {
    ReportChange(pc);
  }
  console::Pause(pc, 1);
}

void ReportMissingShell(platform::Services& pc) {
  console::SetColours(pc, console::kBrightWhite, console::kBlack);
  console::ClearScreen(pc);
  console::DrawFrame(pc, console::kBrightWhite, console::kRed, 11, 8, 61, 13, console::kRed);
  console::CentreLine(pc, "! WARNING " + currentFile + " Was Not Where I Was Told To Find It !",
                      console::kBrightWhite, console::kRed, 12);
  console::Beep(pc);
  pc.ReportResult(kTitle, currentFile, platform::Finding::kMissing);
  // Status 1, as for a changed command processor: 0 would tell a start-up
  // script that all is well although neither it nor the bait files were
  // checked.
  host::ExitWith(pc, kShellChanged);
}

}  // namespace checks
