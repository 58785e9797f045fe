#include "checks/change_alert.h"

#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "host/command_runner.h"

namespace checks {

std::int16_t ChangeCode = 0;
std::int16_t changeCount = 0;

namespace {

// What the alert line names for each code of a counted change.
std::string_view ChangeMessage(std::int16_t code) {
  switch (code) {
    case kShellChanged:
      return "COMMAND.COM HAS";
    case kOwnExecutableChanged:
      return "BaitWard.EXE HAS";
    case kBootSectorChanged:
      return "THE BOOT SECTOR HAS";
    case kPartitionTableChanged:
      return "THE PARTITION TABLE HAS";
    case kBaitFileChanged:
      return "1 or More BAIT FILE(s) HAVE";
    default:
      return {};
  }
}

}  // namespace

void CountChange(platform::Services& pc, std::int16_t code) {
  ChangeCode = code;
  changeCount = static_cast<std::int16_t>(changeCount + 1);
  console::Beep(pc);
}

void ReportChange(platform::Services& pc) {
  // Drawn over the check's own screen: its banner and result lines above row
  // 11 stay readable.
  console::DrawFrame(pc, console::kBrightWhite, console::kRed, 11, 11, 55, 13, console::kRed);
  std::string line = "! WARNING ";
  line += ChangeMessage(ChangeCode);
  line += " BEEN CHANGED !";
  console::CentreLine(pc, line, console::kBrightWhite, console::kRed, 12);
  console::Beep(pc);
  host::ExitWith(pc, ChangeCode);
}

}  // namespace checks
