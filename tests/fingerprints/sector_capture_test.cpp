#include "fingerprints/sector_capture.h"

#include <gtest/gtest.h>

#include <string>

#include "capture_pc.h"
#include "fingerprints/fingerprint_files.h"

namespace fingerprints {
namespace {

using fingerprints_test::CapturePc;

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

}  // namespace
}  // namespace fingerprints
