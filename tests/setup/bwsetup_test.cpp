// BWSETUP on fresh copies of the demo PC: what it writes, what it refuses,
// and the checker's runs on the file it wrote.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "demo_pc.h"
#include "pty_screen.h"
#include "support/case_name.h"

namespace {

using e2e::DemoPc;

const std::string kSettings = "C/GUARD/FILELIST.INI";
const std::string kAllClear = "ALL APPEARS TO BE OK \xFB";

struct SetupRun {
  int exitStatus = -1;
  std::string output;
  std::string describe;
};

// BWSETUP started in C:\GUARD with standard input and output in files, so
// that its error report waits for no key and its output is kept byte for byte.
SetupRun RunSetup(const DemoPc& pc, std::vector<std::string> arguments) {
  char outputPath[] = "/tmp/baitward-bwsetup-XXXXXX";
  const int descriptor = mkstemp(outputPath);
  if (descriptor >= 0) {
    close(descriptor);
  }
  e2e::TerminalRun run;
  run.argv = {BWSETUP_PROGRAM};
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  run.workingDirectory = pc.HostPath("C/GUARD");
  run.environment = {{"DOSPC", pc.Root()}};
  run.standardInputFile = "/dev/null";
  run.standardOutputFile = outputPath;
  run.timeoutMs = 20000;
  const e2e::TerminalResult result = e2e::RunInTerminal(run);
  SetupRun setup{result.exitStatus.value_or(-1), e2e::ReadHostFile(outputPath), result.Describe()};
  unlink(outputPath);
  return setup;
}

std::string Shown(std::string_view path, std::string_view settings) {
  std::string shown = "BWSETUP wrote " + std::string(path) + " for this PC:\r\n";
  std::size_t start = 0;
  while (start < settings.size()) {
    const std::size_t end = settings.find("\r\n", start);
    shown += "  " + std::string(settings.substr(start, end - start)) + "\r\n";
    start = end + 2;
  }
  return shown;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A demo PC set up another way, and the settings BWSETUP must find on it:
// the shipped FILELIST.INI with one line replaced.
struct PcCase {
  const char* name;
  std::function<void(const DemoPc&)> change;
  std::string_view shippedLine;
  std::string_view writtenLine;
};

std::ostream& operator<<(std::ostream& out, const PcCase& c) {
  return out << c.name;
}

class BwSetupOnDemoPc : public testing::TestWithParam<PcCase> {};

TEST_P(BwSetupOnDemoPc, WritesWhatTheCheckerRunsAllClearWith) {
  const PcCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const std::string expected =
      Replaced(pc.Read(kSettings), "\r\n" + std::string(c.shippedLine) + "\r\n",
               "\r\n" + std::string(c.writtenLine) + "\r\n");
  c.change(pc);
  pc.Remove(kSettings);

  const SetupRun setup = RunSetup(pc, {"C:\\GUARD"});
  ASSERT_EQ(setup.exitStatus, 0) << setup.output << setup.describe;
  EXPECT_EQ(pc.Read(kSettings), expected);
  EXPECT_EQ(setup.output, Shown("C:\\GUARD\\FILELIST.INI", expected));

  ASSERT_EQ(pc.Create().exitStatus, 0);
  const e2e::TerminalResult run = e2e::RunInTerminal(pc.Checker());
  ASSERT_EQ(run.exitStatus, 0) << run.Describe();
  e2e::ExpectCentred(run.screen, 12, kAllClear, e2e::Attribute(15, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Pcs, BwSetupOnDemoPc,
    testing::Values(PcCase{"AsShipped", [](const DemoPc&) {}, "640", "640"},
                    // COMSPEC in a root directory: shellDir "C:", which the checker
                    // joins with "\COMMAND.COM" into C:\COMMAND.COM again.
                    PcCase{"ShellInARootDirectory",
                           [](const DemoPc& pc) {
                             pc.Rename("C/DOS/COMMAND.COM", "C/COMMAND.COM");
                             ASSERT_TRUE(pc.Replace("PC.INI", "COMSPEC = C:\\DOS\\COMMAND.COM",
                                                    "COMSPEC = C:\\COMMAND.COM"));
                           },
                           "C:\\DOS", "C:"},
                    PcCase{"LessMemory",
                           [](const DemoPc& pc) {
                             ASSERT_TRUE(pc.Replace("PC.INI", "memory = 640", "memory = 512"));
                           },
                           "640", "512"}),
    testsupport::CaseName());

TEST(BwSetup, LeavesAnExistingFileAloneWithoutSlashY) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const std::string shipped = pc.Read(kSettings);
  pc.Write(kSettings, "older settings\r\n");

  const SetupRun refused = RunSetup(pc, {"C:\\GUARD"});
  EXPECT_EQ(refused.exitStatus, 1) << refused.describe;
  EXPECT_EQ(refused.output,
            "BWSETUP: C:\\GUARD\\FILELIST.INI exists and is left as it is;\r\n"
            "BWSETUP C:\\GUARD /Y writes it again.\r\n");
  EXPECT_EQ(pc.Read(kSettings), "older settings\r\n");

  const SetupRun overwritten = RunSetup(pc, {"C:\\GUARD", "/Y"});
  EXPECT_EQ(overwritten.exitStatus, 0) << overwritten.output << overwritten.describe;
  EXPECT_EQ(pc.Read(kSettings), shipped);
}

TEST(BwSetup, AMissingBaitProgramIsAnErrorReportAndWritesNothing) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  pc.Remove(kSettings);
  pc.Remove("C/GUARD/BAIT3.COM");

  const SetupRun setup = RunSetup(pc, {"C:\\GUARD"});
  EXPECT_EQ(setup.exitStatus, 255) << setup.describe;
  EXPECT_NE(setup.output.find("BWSETUP: C:\\GUARD\\BAIT3.COM is missing; FILELIST.INI not written"),
            std::string::npos)
      << setup.output;
  EXPECT_NE(setup.output.find("File not found in module BAITWARD"), std::string::npos)
      << setup.output;
  EXPECT_FALSE(pc.Exists(kSettings));
  EXPECT_FALSE(pc.Exists("C/GUARD/BAIT3.COM"));
}

TEST(BwSetup, AWrongCommandLineShowsTheUsageAndWritesNothing) {
  const std::vector<std::string> wrongLines[] = {{}, {"GUARD"}};
  for (const std::vector<std::string>& arguments : wrongLines) {
    SCOPED_TRACE(testing::Message() << arguments.size() << " arguments");
    DemoPc pc;
    ASSERT_TRUE(pc.ok()) << pc.error();
    pc.Remove(kSettings);

    const SetupRun setup = RunSetup(pc, arguments);
    EXPECT_EQ(setup.exitStatus, 255) << setup.describe;
    EXPECT_EQ(setup.output.rfind("Usage: BWSETUP homeDir [/Y]\r\n", 0), 0u) << setup.output;
    EXPECT_FALSE(pc.Exists(kSettings));
  }
}

// BWSETUP /A as INSTALL runs it from the home directory: what it says, its
// status, and AUTOEXEC.BAT and its backups after it.
struct AppendCase {
  const char* name;
  std::optional<std::string> autoexec;  // none: there is no AUTOEXEC.BAT
  int backupsTaken;                     // AUTOEXEC.BW0 up to this many already there
  int exitStatus;
  std::string output;
  std::string autoexecAfter;
};

std::ostream& operator<<(std::ostream& out, const AppendCase& c) {
  return out << c.name;
}

class BwSetupAppend : public testing::TestWithParam<AppendCase> {};

constexpr std::string_view kInstallLines = "REM BaitWard\r\nBAITWARD\r\n";

TEST_P(BwSetupAppend, AppendsAfterABackupAndSaysWhere) {
  const AppendCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  pc.Write("C/GUARD/AUTOEXEC.BW", kInstallLines);
  if (c.autoexec) {
    pc.Write("C/AUTOEXEC.BAT", *c.autoexec);
  }
  for (int taken = 0; taken < c.backupsTaken; ++taken) {
    pc.Write("C/AUTOEXEC.BW" + std::to_string(taken), "kept");
  }

  const SetupRun setup = RunSetup(pc, {"/A", "AUTOEXEC.BW", "C:\\AUTOEXEC.BAT"});
  EXPECT_EQ(setup.exitStatus, c.exitStatus) << setup.describe;
  EXPECT_EQ(setup.output, c.output);
  EXPECT_EQ(pc.Read("C/AUTOEXEC.BAT"), c.autoexecAfter);
  const std::string newBackup = "C/AUTOEXEC.BW" + std::to_string(c.backupsTaken);
  EXPECT_EQ(pc.Exists(newBackup), c.exitStatus == 0 && c.autoexec.has_value());
  if (c.exitStatus == 0 && c.autoexec) {
    EXPECT_EQ(pc.Read(newBackup), *c.autoexec);
  }
  for (int taken = 0; taken < c.backupsTaken; ++taken) {
    EXPECT_EQ(pc.Read("C/AUTOEXEC.BW" + std::to_string(taken)), "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Autoexecs, BwSetupAppend,
    testing::Values(AppendCase{"LastLineWithoutLineEnd", "@ECHO OFF\r\nPATH C:\\DOS", 0, 0,
                               "BWSETUP appended AUTOEXEC.BW to C:\\AUTOEXEC.BAT;\r\n"
                               "C:\\AUTOEXEC.BW0 holds the file as it was before.\r\n",
                               "@ECHO OFF\r\nPATH C:\\DOS\r\n" + std::string(kInstallLines)},
                    AppendCase{"EarlierBackupsKept", "@ECHO OFF\r\n\x1A", 3, 0,
                               "BWSETUP appended AUTOEXEC.BW to C:\\AUTOEXEC.BAT;\r\n"
                               "C:\\AUTOEXEC.BW3 holds the file as it was before.\r\n",
                               "@ECHO OFF\r\n" + std::string(kInstallLines)},
                    AppendCase{"NoAutoexec", std::nullopt, 0, 0,
                               "BWSETUP wrote C:\\AUTOEXEC.BAT with the lines of AUTOEXEC.BW.\r\n",
                               std::string(kInstallLines)},
                    AppendCase{
                        "EveryBackupNameTaken", "@ECHO OFF\r\n", 10, 1,
                        "BWSETUP: C:\\AUTOEXEC.BAT is left as it is: its backup names .BW0\r\n"
                        "to .BW9 are all taken; delete those you no longer need.\r\n",
                        "@ECHO OFF\r\n"}),
    testsupport::CaseName());

TEST(BwSetup, SlashAWithoutTwoFilesShowsTheUsageAndChangesNothing) {
  const std::vector<std::string> wrongLines[] = {{"/A", "AUTOEXEC.BW"},
                                                 {"/A", "AUTOEXEC.BW", "C:\\AUTOEXEC.BAT", "/Y"}};
  for (const std::vector<std::string>& arguments : wrongLines) {
    SCOPED_TRACE(testing::Message() << arguments.size() << " arguments");
    DemoPc pc;
    ASSERT_TRUE(pc.ok()) << pc.error();
    pc.Write("C/GUARD/AUTOEXEC.BW", kInstallLines);
    pc.Write("C/AUTOEXEC.BAT", "@ECHO OFF\r\n");

    const SetupRun setup = RunSetup(pc, arguments);
    EXPECT_EQ(setup.exitStatus, 255) << setup.describe;
    EXPECT_EQ(setup.output.rfind("Usage: BWSETUP homeDir [/Y]\r\n", 0), 0u) << setup.output;
    EXPECT_EQ(pc.Read("C/AUTOEXEC.BAT"), "@ECHO OFF\r\n");
    EXPECT_FALSE(pc.Exists("C/AUTOEXEC.BW0"));
  }
}

// Answered by the POSIX host before the PC is looked at.
TEST(BwSetup, HelpWritesNothing) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  pc.Remove(kSettings);

  const SetupRun help = RunSetup(pc, {"--help"});
  EXPECT_EQ(help.exitStatus, 0) << help.describe;
  EXPECT_EQ(help.output.rfind("Usage: bwsetup HOMEDIR [/Y]\n", 0), 0u) << help.output;
  EXPECT_FALSE(pc.Exists(kSettings));
}

// The checker would find drive C: changed on every run: none is protected.
TEST(BwSetup, ADriveWhoseSectorsCannotBeReadIsNotProtected) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const std::string expected = Replaced(pc.Read(kSettings), "\r\n1\r\n", "\r\n0\r\n");
  ASSERT_TRUE(pc.Replace("PC.INI", "C = hd0.disk@63", "C = gone.disk@63"));
  pc.Remove(kSettings);

  const SetupRun setup = RunSetup(pc, {"C:\\GUARD"});
  EXPECT_EQ(setup.exitStatus, 0) << setup.output << setup.describe;
  EXPECT_EQ(pc.Read(kSettings), expected);
}

}  // namespace
