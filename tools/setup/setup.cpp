// BWSETUP: writes FILELIST.INI for the PC it runs on, so that nobody has to
// type the shell directory, the drives, the memory size and five exact bait
// sizes by hand; and appends INSTALL's lines to AUTOEXEC.BAT safely.

#include <string>
#include <string_view>
#include <vector>

#include "host/file_operations.h"
#include "platform/program_main.h"
#include "setup/batch_append.h"
#include "setup/pc_survey.h"
#include "setup/settings_writer.h"
#include "setup/setup_arguments.h"

namespace setup {
namespace {

// Exit statuses, for INSTALL.BAT; the error report ends with 255. /A ends
// with kWritten when it appended and kExists when every backup name is taken.
constexpr int kWritten = 0;
constexpr int kExists = 1;
constexpr int kWrongUsage = 255;

constexpr std::string_view kUsage[] = {
    "Usage: BWSETUP homeDir [/Y]",
    "       BWSETUP /A linesFile batchFile",
    "Writes homeDir\\FILELIST.INI for this PC: homeDir, the directory of COMSPEC,",
    "the hard-disk drives from C: up (at most F:) whose boot sectors can be read,",
    "the memory size and the sizes of BAIT1.COM to BAIT4.COM and BAIT5.EXE in",
    "homeDir.",
    "  homeDir  the full path of the home directory, such as C:\\GUARD",
    "  /Y       writes over an existing FILELIST.INI",
    "  /A       copies batchFile to its name with the first free extension of .BW0",
    "           to .BW9, then appends the lines of linesFile to it",
    "Exit status: 0 written, 1 FILELIST.INI exists and was left as it is (/A: no",
    "free backup name, nothing changed), 255 error.",
};

int ShowUsage(platform::Services& pc, int status) {
  for (const std::string_view line : kUsage) {
    WriteLine(pc, line);
  }
  return status;
}

int Append(platform::Services& pc, const SetupArguments& arguments) {
  const AppendResult result = AppendLines(pc, arguments.linesFile, arguments.batchFile);
  switch (result.outcome) {
    case AppendOutcome::kAppended:
      WriteLine(pc, "BWSETUP appended " + arguments.linesFile + " to " + arguments.batchFile + ";");
      WriteLine(pc, result.backupName + " holds the file as it was before.");
      return kWritten;
    case AppendOutcome::kMade:
      WriteLine(pc, "BWSETUP wrote " + arguments.batchFile + " with the lines of " +
                        arguments.linesFile + ".");
      return kWritten;
    case AppendOutcome::kNoBackupName:
      break;
  }
  WriteLine(pc, "BWSETUP: " + arguments.batchFile + " is left as it is: its backup names .BW0");
  WriteLine(pc, "to .BW9 are all taken; delete those you no longer need.");
  return kExists;
}

int Run(platform::Services& pc, platform::SectorReads& sectors) {
  const SetupArguments arguments = ParseSetupArguments(pc.CommandTail());
  if (arguments.request == Request::kUsage) {
    return ShowUsage(pc, kWritten);
  }
  if (arguments.request == Request::kWrongUsage) {
    return ShowUsage(pc, kWrongUsage);
  }
  if (arguments.request == Request::kAppend) {
    return Append(pc, arguments);
  }
  const std::string path = arguments.homeDir + "\\FILELIST.INI";
  if (!arguments.overwrite && host::FileExists(pc, path)) {
    WriteLine(pc, "BWSETUP: " + path + " exists and is left as it is;");
    WriteLine(pc, "BWSETUP " + arguments.homeDir + " /Y writes it again.");
    return kExists;
  }
  const std::vector<std::string> lines = SettingsLines(SurveyPc(pc, sectors, arguments.homeDir));
  WriteSettingsFile(pc, path, lines);
  WriteLine(pc, "BWSETUP wrote " + path + " for this PC:");
  for (const std::string& line : lines) {
    WriteLine(pc, "  " + line);
  }
  return kWritten;
}

}  // namespace
}  // namespace setup

int ProgramMain(platform::Services& pc, platform::SectorReads& sectors) {
  return setup::Run(pc, sectors);
}
