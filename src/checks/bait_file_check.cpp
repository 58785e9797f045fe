#include "checks/bait_file_check.h"

#include <cstddef>
#include <string>

#include "checks/change_alert.h"
#include "checks/current_file.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "fingerprints/fingerprint_files.h"
#include "host/file_operations.h"
#include "host/settings_file.h"

namespace checks {
namespace {

// Whether the live file still matches its head slot, tail slot and size.
bool Unchanged(std::string_view live, std::string_view headSlot, std::string_view tailSlot,
               std::int16_t size) {
  // The whole-file read keeps to 32,767 bytes, so the length fits 16 bits.
  const auto length = static_cast<std::int16_t>(live.size());
  return fingerprints::HeadImage(live) == headSlot && fingerprints::TailImage(live) == tailSlot &&
         length == size;
}

}  // namespace

void CheckBaitFiles(platform::Services& pc, std::string_view label) {
  console::ClearScreen(pc);
  // Both slot files are read before any bait file is.
  const std::string heads = host::ReadHead(pc, fingerprints::HomePath(fingerprints::kHeadSlotsFile),
                                           fingerprints::kSlotFileBytes);
  const std::string tails = host::ReadHead(pc, fingerprints::HomePath(fingerprints::kTailSlotsFile),
                                           fingerprints::kSlotFileBytes);
  console::SectionBanner(pc, label);
  for (int entry = 1; entry <= 5; ++entry) {
    const host::BaitEntry& bait = host::settings.bait[static_cast<std::size_t>(entry - 1)];
    currentFile = bait.name;
    std::string line;
    if (Unchanged(host::ReadAll(pc, fingerprints::HomePath(currentFile)),
                  fingerprints::Slot(heads, entry), fingerprints::Slot(tails, entry), bait.size)) {
      line = currentFile + "                 OK \xFB";
    } else {
      CountChange(pc, kBaitFileChanged);
      line = "! ERROR " + currentFile + " CHANGED !";
    }
    console::CentreLine(pc, line, console::kBrightWhite, console::kBlack,
                        static_cast<std::int16_t>(4 + entry));
  }
  if (changeCount != 0) {
    ReportChange(pc);
  }
  ReportAllClear(pc);
  console::SetColours(pc, console::kBrightWhite, console::kBlack);
  console::Pause(pc, 1);
}

void ReportAllClear(platform::Services& pc) {
  console::DrawFrame(pc, console::kBrightWhite, console::kGreen, 11, 14, 50, 13, console::kGreen);
  console::CentreLine(pc, "ALL APPEARS TO BE OK \xFB", console::kBrightWhite, console::kGreen, 12);
}

}  // namespace checks
