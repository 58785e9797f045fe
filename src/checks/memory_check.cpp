#include "checks/memory_check.h"

#include <cstdint>
#include <string_view>

#include "checks/change_alert.h"
#include "checks/memory_chain.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "host/command_runner.h"
#include "host/settings_file.h"

namespace checks {
namespace {

// What the run's report calls the check and its object: no screen names them.
constexpr std::string_view kGroup = "MEMORY SIZE";
constexpr std::string_view kObject = "CONVENTIONAL MEMORY";

}  // namespace

void CheckMemorySize(platform::Services& pc) {
  const std::uint16_t size = pc.ConventionalMemoryKb();
  // Both are 16-bit values: compare them bit for bit, sign aside. Then DOS's
  // own account of that memory must agree with it.
  if (size != static_cast<std::uint16_t>(host::settings.memoryKb) ||
      MemoryChainHidesMemory(pc, size)) {
    pc.ReportResult(kGroup, kObject, platform::Finding::kChanged);
    ReportMemoryChanged(pc);
  }
  pc.ReportResult(kGroup, kObject, platform::Finding::kUnchanged);
}

void ReportMemoryChanged(platform::Services& pc) {
  // Drawn over whatever is on the screen, the guard's last line included.
  console::DrawFrame(pc, console::kBrightWhite, console::kRed, 11, 11, 56, 13, console::kRed);
  console::CentreLine(pc, "! WARNING MEMORY SIZE APPEARS TO HAVE BEEN CHANGED !",
                      console::kBlinking + console::kBrightWhite, console::kRed, 12);
  console::Beep(pc);
  host::ExitWith(pc, kMemorySizeChanged);
}

}  // namespace checks
