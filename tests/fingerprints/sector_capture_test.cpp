#include "fingerprints/sector_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "capture_pc.h"
#include "fingerprints/fingerprint_files.h"
#include "support/case_name.h"

namespace fingerprints {
namespace {

using fingerprints_test::CapturePc;
using fingerprints_test::Pattern;

struct ScriptCase {
  const char* driveDigit;
  const char* baseName;
  const char* bytes;  // GETBOOT.SCR exactly
};

constexpr ScriptCase kScripts[] = {
    {"5", "FBOOT", "n FBOOT.SEC\r\nl100 5 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n"},
    {"4", "EBOOT", "n EBOOT.SEC\r\nl100 4 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n"},
    {"3", "DBOOT", "n DBOOT.SEC\r\nl100 3 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n"},
    {"2", "CBOOT", "n CBOOT.SEC\r\nl100 2 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n"},
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

TEST(BootScriptLines, AreTheSixDebuggerLinesOfEachDrive) {
  for (const ScriptCase& c : kScripts) {
    SCOPED_TRACE(c.baseName);
    const std::vector<std::string> lines = BootScriptLines(c.driveDigit, c.baseName);
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(Joined(lines), c.bytes);
  }
}

// Each drive's capture hands the debugger exactly its script by bare name,
// leaves the sector in the home directory and removes the script.
TEST(CaptureBootSector, RunsTheDebuggerOnTheScriptAndDeletesIt) {
  for (const ScriptCase& c : kScripts) {
    SCOPED_TRACE(c.baseName);
    CapturePc home(1);
    auto& pc = home.Start();
    CaptureBootSector(pc, c.driveDigit, c.baseName);

    EXPECT_EQ(home.ScriptsSeen(), c.bytes);
    ASSERT_EQ(pc.commands.size(), 1u);
    EXPECT_EQ(pc.commands[0].program, "C:\\TOOLS\\SHELL.COM");
    EXPECT_EQ(pc.commands[0].line, "DEBUG <GETBOOT.SCR >NUL");
    EXPECT_FALSE(home.HomeHas("GETBOOT.SCR"));
    const std::string capture = std::string(c.baseName) + ".SEC";
    EXPECT_EQ(home.ReadHome(capture), CapturePc::SectorBytes(c.driveDigit));
  }
}

TEST(CaptureBootSector, ReplacesAScriptLeftBehindInsteadOfAppending) {
  CapturePc home(1);
  home.WriteHome("GETBOOT.SCR", std::string(2000, 'x'));
  auto& pc = home.Start();
  CaptureBootSector(pc, "2", "CBOOT");
  CaptureBootSector(pc, "2", "CBOOT");

  const std::string script = kScripts[3].bytes;
  EXPECT_EQ(home.ScriptsSeen(), script + script);
  EXPECT_FALSE(home.HomeHas("GETBOOT.SCR"));
  EXPECT_EQ(home.ReadHome("CBOOT.SEC"), CapturePc::SectorBytes("2"));
}

TEST(CapturePartitionTable, RunsTheToolFromTheHomeDirectory) {
  CapturePc home(1);
  auto& pc = home.Start();
  CapturePartitionTable(pc);

  ASSERT_EQ(pc.commands.size(), 1u);
  EXPECT_EQ(pc.commands[0].line, "C:\\GUARD\\GETPART.EXE >NUL");
  EXPECT_EQ(home.ReadHome("PART.SEC"), home.Partition());
  EXPECT_EQ(home.ScriptsSeen(), "");
}

// Where the run looks for DEBUG before it writes the script: the current
// directory (the home directory), then each directory of PATH, under the
// names the command processor runs. The stand-in debugger is on C:\TOOLS
// only as a file of that name; every row moves or renames it.
struct DebuggerPlaceCase {
  const char* name;
  const char* file;  // the debugger's host path under the PC folder, or ""
  const char* path;  // PATH of the PC's environment
  bool found;
};

std::ostream& operator<<(std::ostream& out, const DebuggerPlaceCase& c) {
  return out << c.name;
}

class DebuggerPlace : public testing::TestWithParam<DebuggerPlaceCase> {};

TEST_P(DebuggerPlace, IsFoundWhereTheCommandProcessorLooks) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const DebuggerPlaceCase& c = GetParam();
  CapturePc home(1);
  home.RemoveHome("GETPART.EXE");
  std::filesystem::remove(home.folder().HostPath("C/TOOLS/DEBUG.COM"));
  if (*c.file != '\0') {
    home.folder().WriteHostFile(c.file, "");
  }
  home.folder().WriteHostFile("PC.INI", std::string("[drives]\nC = C\nD = D\n[environment]\n"
                                                    "COMSPEC = C:\\TOOLS\\SHELL.COM\nPATH = ") +
                                            c.path + "\n");
  auto& pc = home.Start();

  if (c.found) {
    CaptureBootSector(pc, "2", "CBOOT");
    EXPECT_EQ(home.ReadHome("CBOOT.SEC"), CapturePc::SectorBytes("2"));
  } else {
    EXPECT_EXIT(CaptureBootSector(pc, "2", "CBOOT"), testing::ExitedWithCode(255),
                "DEBUG: File not found");
    EXPECT_TRUE(home.Commands().empty());
    EXPECT_FALSE(home.HomeHas("GETBOOT.SCR"));
  }
}

const DebuggerPlaceCase kDebuggerPlaces[] = {
    {"InTheHomeDirectory", "C/GUARD/DEBUG.COM", "C:\\DOS", true},
    {"AsExeOnPath", "C/TOOLS/DEBUG.EXE", "C:\\TOOLS", true},
    {"AsBatchFileOnPath", "C/TOOLS/DEBUG.BAT", "C:\\TOOLS", true},
    {"InTheLastPathEntry", "C/TOOLS/DEBUG.COM", "C:\\DOS;;Q:\\GONE;C:\\*;C:\\TOOLS\\", true},
    {"OnAnotherDriveOfPath", "D/BIN/DEBUG.COM", "C:\\DOS;D:\\BIN", true},
    {"InADirectoryOffPath", "C/DOS/DEBUG.COM", "C:\\TOOLS", false},
    {"UnderAnotherExtension", "C/TOOLS/DEBUG.SYS", "C:\\TOOLS", false},
    {"Nowhere", "", "C:\\TOOLS;C:\\DOS", false},
};

INSTANTIATE_TEST_SUITE_P(Places, DebuggerPlace, testing::ValuesIn(kDebuggerPlaces),
                         testsupport::CaseName());

TEST(CapturePartitionTableDeathTest, AToolMissingFromTheHomeDirectoryRunsNothing) {
  GTEST_FLAG_SET(death_test_style, "fast");
  CapturePc home(1);
  home.RemoveHome("GETPART.EXE");
  home.folder().WriteHostFile("C/TOOLS/GETPART.EXE", "");
  auto& pc = home.Start();

  EXPECT_EXIT(CapturePartitionTable(pc), testing::ExitedWithCode(255),
              "C:.GUARD.GETPART.EXE: File not found");
  EXPECT_TRUE(home.Commands().empty());
  EXPECT_FALSE(home.HomeHas("PART.SEC"));
}

// A capture is read once: what TakeCapture returns is the file's first
// bytes, and the file is gone after it; a missing one is not made.
TEST(TakeCapture, ReadsTheCaptureAndRemovesIt) {
  CapturePc home(1);
  home.WriteHome("PART.SEC", Pattern(1100, 7));
  home.WriteHome("CBOOT.SEC", "");
  auto& pc = home.Start();

  EXPECT_EQ(TakeCapture(pc, "PART.SEC", 1024), Pattern(1024, 7));
  EXPECT_EQ(TakeCapture(pc, "CBOOT.SEC", 512), std::string());
  EXPECT_EQ(TakeCapture(pc, "DBOOT.SEC", 512), std::nullopt);
  for (std::string_view name : {"PART.SEC", "CBOOT.SEC", "DBOOT.SEC"}) {
    EXPECT_FALSE(home.HomeHas(name)) << name;
  }
}

}  // namespace
}  // namespace fingerprints
