#include "exposure/bait_exposure.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks/bait_file_check.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "exposure/bait_calls.h"
#include "exposure/scratch_bait.h"
#include "fingerprints/fingerprint_files.h"
#include "host/command_runner.h"
#include "host/error_report.h"
#include "host/path_names.h"
#include "host/settings_file.h"

namespace exposure {
namespace {

// Characters the command processor would act on rather than pass on as part
// of the program's name: redirection and pipes, the separators and escapes of
// common command processors, variable expansion, the switch character, the
// delimiters that end a program name, and quotes.
constexpr std::string_view kCommandCharacters = "|<>&^%/\",;=+[]";

bool IsCommandSafe(std::string_view program) {
  for (const char byte : program) {
    const auto code = static_cast<unsigned char>(byte);
    if (code <= ' ' || code == 127 || kCommandCharacters.find(byte) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string BaitCommandLine(std::string_view name) {
  std::string line = fingerprints::HomePath(name);
  line += ">Nul";
  return line;
}

}  // namespace

void ExposeBaitFiles(platform::Services& pc) {
  console::ClearScreen(pc);
  console::SectionBanner(pc, "Exposing BAIT Files to Any Viruses in Memory ...");
  // The names come from the settings file and go into command lines. One that
  // the command processor would read as more than a program's name would run
  // something other than the bait file that was checked, and a line too long
  // for a command tail would fail after the baits before it had run: either
  // way no bait runs.
  // A name DOS would refuse is refused too, before any bait is passed to a call.
  for (const host::BaitEntry& bait : host::settings.bait) {
    const std::string path = fingerprints::HomePath(bait.name);
    if (!IsCommandSafe(path) || !host::BadNameMessage(path, host::Wildcards::kRefused).empty()) {
      host::Fail(pc, host::kBadFileName);
    }
    if (!host::CommandLineFits(BaitCommandLine(bait.name))) {
      host::Fail(pc, host::kIllegalFunctionCall);
    }
  }
  // A code outside 0 and the bait's own is the command processor's word
  // that the bait did not start. A 0 is only known to be one once another
  // bait has ended with the bait's code. Every bait still runs, and the
  // check after the exposure reports the first that did not start.
  bool codesPassedOn = false;
  int firstEndedZero = 0;
  checks::unstartedBait = 0;
  checks::scratchBaitChanged = false;
  RemoveLeftScratchBait(pc);
  // Each bait meets the other calls an infector strikes on once it has run.
  bool extendedOpen = true;
  for (int entry = 1; entry <= static_cast<int>(host::settings.bait.size()); ++entry) {
    const std::string& name = host::settings.bait[static_cast<std::size_t>(entry - 1)].name;
    const std::uint8_t code = host::RunCommand(pc, BaitCommandLine(name));
    PassThroughCalls(pc, name, extendedOpen);
    if (code == kBaitExitCode) {
      codesPassedOn = true;
    } else if (code != 0) {
      if (checks::unstartedBait == 0) {
        checks::unstartedBait = entry;
      }
    } else if (firstEndedZero == 0) {
      firstEndedZero = entry;
    }
  }
  if (checks::unstartedBait == 0 && codesPassedOn) {
    checks::unstartedBait = firstEndedZero;
  }
  checks::scratchBaitChanged = ScratchBaitChanged(pc);
  console::DrawFrame(pc, console::kBrightWhite, console::kGreen, 7, 30, 15, 9, console::kGreen);
  console::CentreLine(pc, "DONE ...", console::kBrightWhite, console::kGreen, 8);
  console::Pause(pc, 1);
  console::SetColours(pc, console::kBrightWhite, console::kBlack);
}

}  // namespace exposure
