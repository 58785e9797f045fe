#include "support/core_globals.h"

#include "checks/bait_file_check.h"
#include "checks/boot_partition_check.h"
#include "checks/change_alert.h"
#include "checks/current_file.h"
#include "console/console.h"
#include "driver/version_text.h"
#include "host/settings_file.h"

namespace testsupport {

void ResetCoreGlobals() {
  host::settings = host::Settings{};
  checks::ChangeCode = 0;
  checks::changeCount = 0;
  checks::unstartedBait = 0;
  checks::walkStart = 0;
  checks::scratchBaitChanged = false;
  checks::currentFile.clear();
  console::state = console::ConsoleState{};
  driver::versionText = driver::kVersionText;
  driver::dateText = driver::kDateText;
}

}  // namespace testsupport
