// The line on standard error that ends a run in the error report: which file
// it names, and the hint for a PC that is the machine itself.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <regex>

#include "demo_runs.h"
#include "support/case_name.h"

namespace report {
namespace {

// The DOS path of a host folder on the machine itself, where C: is "/".
std::string MachineDosPath(const std::string& hostFolder) {
  char real[PATH_MAX];
  std::string dos = "C:";
  for (char c : std::string(realpath(hostFolder.c_str(), real) ? real : hostFolder.c_str())) {
    dos += c == '/' ? '\\' : c;
  }
  return dos;
}

enum class Setup {
  kNoSettingsFile,
  kTopDriveOutOfRange,
  kTopDriveNotANumber,
  kNoFingerprints,
  kNoCommandProcessor,
  kControlBytesInComspec,
};

struct LineCase {
  const char* name;
  Setup setup;
  bool dosPc = true;            // whether DOSPC names the demo PC
  const char* argument = "";    // the checker's switch
  const char* failedFile = "";  // the full DOS path the line names; "" for none, "*" for the
                                // settings file on the machine itself
  const char* message;
  bool hint = false;
  const char* lineText = nullptr;  // what the line says after the file, when not the message
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
  return out << c.name;
}

constexpr LineCase kCases[] = {
    {.name = "MissingSettingsFile",
     .setup = Setup::kNoSettingsFile,
     .failedFile = "C:\\GUARD\\FILELIST.INI",
     .message = "File not found"},
    {.name = "MissingSettingsFileWithoutDosPc",
     .setup = Setup::kNoSettingsFile,
     .dosPc = false,
     .failedFile = "*",
     .message = "File not found",
     .hint = true},
    // No call failed, but the value refused is the settings file's.
    {.name = "RefusedValueNamesTheSettingsFile",
     .setup = Setup::kTopDriveOutOfRange,
     .failedFile = "C:\\GUARD\\FILELIST.INI",
     .message = "Illegal function call"},
    // Settings are read before the switch is looked at: the help screen too
    // ends on a number field that holds no number.
    {.name = "NotANumberEndsEvenTheHelpScreen",
     .setup = Setup::kTopDriveNotANumber,
     .argument = "/?",
     .failedFile = "C:\\GUARD\\FILELIST.INI",
     .message = "Illegal function call"},
    // The guard's search for CBOOT.CHK found nothing, as it does on a first
    // run, and the key it then waits for never comes: the line names the
    // missing file and the command that makes it.
    {.name = "MissingFingerprintNamesTheFileAndTheRebuild",
     .setup = Setup::kNoFingerprints,
     .failedFile = "C:\\GUARD\\CBOOT.CHK",
     .message = "Input past end of file",
     .lineText = "missing; run \"BAITWARD.EXE /CREATE\" to rebuild the fingerprints"},
    // The search for an old capture file found none before the command
    // processor could not start: the line names the program.
    {.name = "FailedStartNamesTheProgram",
     .setup = Setup::kNoCommandProcessor,
     .argument = "/CREATE",
     .failedFile = "C:\\DOS\\COMMAND.COM",
     .message = "Illegal function call"},
    // A name from PC.INI holding an escape sequence and a bell reaches the
    // line written out, not acted on by the terminal.
    {.name = "ControlBytesInANameAreEscaped",
     .setup = Setup::kControlBytesInComspec,
     .argument = "/CREATE",
     .failedFile = "C:\\DOS\\\\x1B[2JCMD\\x07.COM",
     .message = "Illegal function call"},
};

class ErrorLine : public testing::TestWithParam<LineCase> {};

TEST_P(ErrorLine, NamesTheFileOfTheFailureThatEndedTheRun) {
  const LineCase& c = GetParam();
  // The demo PC as built has no fingerprints yet.
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  switch (c.setup) {
    case Setup::kNoSettingsFile:
      pc.Remove("C/GUARD/FILELIST.INI");
      break;
    case Setup::kTopDriveOutOfRange:
      ASSERT_TRUE(pc.Replace("C/GUARD/FILELIST.INI", "\r\n1\r\n", "\r\n7\r\n"));
      break;
    case Setup::kTopDriveNotANumber:
      ASSERT_TRUE(pc.Replace("C/GUARD/FILELIST.INI", "\r\n1\r\n", "\r\none\r\n"));
      break;
    case Setup::kNoFingerprints:
      break;
    case Setup::kNoCommandProcessor:
      pc.Remove("C/DOS/COMMAND.COM");
      break;
    case Setup::kControlBytesInComspec:
      ASSERT_TRUE(pc.Replace("PC.INI", "COMSPEC = C:\\DOS\\COMMAND.COM",
                             "COMSPEC = C:\\DOS\\\x1B[2JCMD\a.COM"));
      break;
  }
  ProgramRun run = CheckerRun(pc, c.argument);
  if (!c.dosPc) {
    run.environment.clear();
    run.unsetEnvironment = {"DOSPC"};
  }
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitStatus, 255) << result.Describe();

  std::string failedFile = c.failedFile;
  if (failedFile == "*") {
    failedFile = MachineDosPath(pc.HostPath("C/GUARD")) + "\\FILELIST.INI";
  }
  std::string expected(kCheckerName);
  expected += ": " + (failedFile.empty() ? "" : failedFile + ": ") +
              (c.lineText != nullptr ? c.lineText : c.message) + "\n";
  if (c.hint) {
    expected += std::string(kCheckerName) +
                ": without DOSPC the PC is this machine itself (C: is /); to name another, set "
                "DOSPC to a PC folder holding PC.INI (see baitward(1))\n";
  }
  EXPECT_EQ(pc.Read("errors.txt"), expected);
  // The report on standard output is as it always was, after the screens.
  const std::string output = pc.Read("output.txt");
  EXPECT_TRUE(std::regex_search(output, std::regex("(^|\n)\r\n" + std::string(c.message) +
                                                   " in module BAITWARD at address "
                                                   "[0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
      << output;
}

INSTANTIATE_TEST_SUITE_P(Failures, ErrorLine, testing::ValuesIn(kCases), testsupport::CaseName());

// On the terminal the report is shown on, the line waits until the run has
// handed the terminal back: it comes below the report, after the key.
TEST(ErrorLineOnTheTerminal, ComesAfterTheReportOnceTheTerminalIsHandedBack) {
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  pc.Remove("C/GUARD/FILELIST.INI");
  e2e::TerminalRun run = pc.Checker();
  run.keys = {{"Hit any key to return to system", 0, "x", 200}};
  run.timeoutMs = 10000;
  const e2e::TerminalResult result = e2e::RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 255) << result.Describe();
  const std::size_t report = result.output.find("File not found in module BAITWARD");
  const std::size_t key = result.output.find("Hit any key to return to system");
  const std::size_t line = result.output.find("C:\\GUARD\\FILELIST.INI: File not found");
  ASSERT_NE(line, std::string::npos) << result.Describe();
  EXPECT_LT(report, key) << result.Describe();
  EXPECT_LT(key, line) << result.Describe();
}

}  // namespace
}  // namespace report
