#include "checks/bait_file_check.h"
#include "checks/boot_partition_check.h"
#include "checks/change_alert.h"
#include "checks/current_file.h"
#include "checks/memory_check.h"
#include "checks/program_file_check.h"
// Placeholder until the checks subsystem lands.
namespace checks {
std::int16_t ChangeCode = 0;
std::int16_t changeCount = 0;
std::string currentFile;
void CountChange(platform::Services&, std::int16_t) {}
void ReportChange(platform::Services& pc) { pc.Exit(0); }
void CheckBootAndPartition(platform::Services&) {}
void CheckProgramFiles(platform::Services&) {}
void ReportMissingShell(platform::Services& pc) { pc.Exit(0); }
void CheckBaitFiles(platform::Services&, std::string_view) {}
void ReportAllClear(platform::Services&) {}
void CheckMemorySize(platform::Services&) {}
void ReportMemoryChanged(platform::Services& pc) { pc.Exit(0); }
}  // namespace checks
