// Whole runs in which a bait program, run at the exposure, writes a sector
// or takes a capture tool away: the sectors are captured again once the
// bait check after the exposure has passed, before its all clear.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "check_pc.h"
#include "driver/run_driver.h"
#include "support/case_name.h"

namespace {

using checks_test::CheckPc;
using checks_test::EndOfRun;
using testsupport::Pattern;

constexpr std::string_view kAllClear = "ALL APPEARS TO BE OK \xFB";
constexpr std::string_view kDiskReader = "C:\\GUARD\\GETBAITS.EXE >NUL";

// The guard PC protecting C:, its five baits 40 to 44 bytes long.
void PreparePc(const CheckPc& pc) {
  pc.WriteHome("FILELIST.INI",
               "C:\\GUARD\r\nC:\\DOS\r\n1\r\n640\r\n"
               "BAIT1.COM,40\r\nBAIT2.COM,41\r\nBAIT3.COM,42\r\nBAIT4.COM,43\r\nBAIT5.COM,44\r\n");
  for (int bait = 1; bait <= 5; ++bait) {
    pc.WriteHome("BAIT" + std::to_string(bait) + ".COM",
                 Pattern(static_cast<std::size_t>(39 + bait), bait));
  }
  pc.WriteShell("COMMAND.COM", Pattern(300, 20));
  pc.WriteHome("BAITWARD.EXE", "MZ" + Pattern(300, 21));
  pc.SetBootSector("2", Pattern(512, 2));
  pc.SetPartition(Pattern(1024, 9));
}

// Runs the checker with a command tail to its end, in a child process.
EndOfRun RunChecker(CheckPc& pc, std::string_view tail, int status) {
  pc.pc().commandTail = std::string(tail);
  EXPECT_EXIT(driver::RunBaitWard(pc.pc()), testing::ExitedWithCode(status), "") << tail;
  return pc.ReadEndOfRun();
}

bool Shows(const EndOfRun& end, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (end.screen.RowText(row).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

struct ExposureCase {
  const char* name;
  // Shell lines run for each bait program ($line holds its command line).
  std::string_view bait;
  int status;
  std::string_view shown;  // a text the last screen shows
  int bells;
  std::string_view report = "";  // the error report's message, for status 255
};

std::ostream& operator<<(std::ostream& out, const ExposureCase& c) {
  return out << c.name;
}

class SectorsAgainRun : public testing::TestWithParam<ExposureCase> {};

TEST_P(SectorsAgainRun, EndsWithTheStatusOfWhatTheExposureDidToTheSectors) {
  const ExposureCase& c = GetParam();
  CheckPc pc;
  PreparePc(pc);
  RunChecker(pc, "/CREATE", 0);
  pc.folder().WriteHostFile("written", Pattern(512, 77));
  pc.OnOtherCommand("root='" + pc.folder().Root() + "'\n" + std::string(c.bait));

  const EndOfRun end = RunChecker(pc, "", c.status);

  ASSERT_EQ(end.status, c.status) << end.standardOutput;
  EXPECT_TRUE(Shows(end, c.shown)) << end.screen.RowText(2) << "\n" << end.screen.RowText(12);
  // No all clear above a run that does not end 0.
  EXPECT_EQ(Shows(end, kAllClear), c.status == 0);
  EXPECT_EQ(std::count(end.standardOutput.begin(), end.standardOutput.end(), '\a'), c.bells);
  if (!c.report.empty()) {
    EXPECT_NE(end.standardOutput.find(c.report), std::string::npos) << end.standardOutput;
  }
  // The bait programs ran, then the baits were read past DOS, then C: and
  // the partition table were captured.
  const std::vector<std::string> commands = pc.Commands();
  ASSERT_GE(commands.size(), 2u);
  const std::size_t lastBait = [&] {
    std::size_t last = 0;
    for (std::size_t line = 0; line < commands.size(); ++line) {
      if (commands[line].find("BAIT5.COM") != std::string::npos) {
        last = line;
      }
    }
    return last;
  }();
  ASSERT_GT(lastBait, 0u);
  if (c.status != 255) {
    ASSERT_EQ(commands.size(), lastBait + 4);
    EXPECT_EQ(commands[lastBait + 1], kDiskReader);
    EXPECT_EQ(commands[lastBait + 2], "DEBUG <GETBOOT.SCR >NUL");
    EXPECT_EQ(commands[lastBait + 3], "C:\\GUARD\\GETPART.EXE >NUL");
    // The check after the exposure reads the baits past DOS, though the
    // boot-sector walk before it left topDrive at 0; the one before leaves it
    // to that one.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kDiskReader), 1);
  }
}

const ExposureCase kExposureCases[] = {
    {"NothingWritten", ":", 0, kAllClear, 0},
    {"BootSectorWrittenByABait",
     "case $line in *BAIT3*) cp \"$root/written\" \"$root/sectors/2\" ;; esac", 3,
     "! WARNING THE BOOT SECTOR HAS BEEN CHANGED !", 2},
    {"MasterBootRecordWrittenByABait",
     "case $line in *BAIT4*) cp \"$root/written\" \"$root/partition\" ;; esac", 4,
     "! WARNING THE PARTITION TABLE HAS BEEN CHANGED !", 2},
    {"PartitionToolRemovedByABait", "case $line in *BAIT2*) rm -f GETPART.EXE ;; esac", 255,
     "BAIT1.COM                 OK \xFB", 0, "File not found"},
    // A sector change wins over a bait that did not start, as a bait's
    // change does.
    {"BootSectorWrittenAndABaitNotStarted",
     "case $line in *BAIT1*) cp \"$root/written\" \"$root/sectors/2\" ;; *BAIT2*) exit 9 ;; esac",
     3, "! WARNING THE BOOT SECTOR HAS BEEN CHANGED !", 2},
    {"ABaitNotStartedAlone", "case $line in *BAIT2*) exit 9 ;; esac", 255,
     "BAIT1.COM                 OK \xFB", 0, "Illegal function call"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SectorsAgainRun, testing::ValuesIn(kExposureCases),
                         testsupport::CaseName());

// A companion beside a bait at /CREATE fails every check that would follow:
// it is refused before any fingerprint is written.
TEST(CreateWithACompanion, EndsWithTheReportNamingItAndWritesNoFingerprint) {
  CheckPc pc;
  PreparePc(pc);
  pc.WriteHome("BAIT3.EXE", "MZ companion");

  const EndOfRun end = RunChecker(pc, "/CREATE", 255);

  EXPECT_NE(end.standardOutput.find("Path/File access error"), std::string::npos)
      << end.standardOutput;
  EXPECT_EQ(pc.FailureConcerns(), "C:\\GUARD\\BAIT3.EXE\n");
  for (const char* file : {"CBOOT.CHK", "PART.CHK", "FILECHK1.CHK", "BAITWARD.CHK"}) {
    EXPECT_FALSE(pc.HomeHas(file)) << file;
  }
  EXPECT_TRUE(pc.Commands().empty());
}

}  // namespace
