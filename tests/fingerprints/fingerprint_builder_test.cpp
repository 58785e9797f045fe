#include "fingerprints/fingerprint_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "capture_pc.h"
#include "host/settings_file.h"
#include "support/case_name.h"

namespace fingerprints {
namespace {

using fingerprints_test::CapturePc;
using fingerprints_test::Pattern;

constexpr std::string_view kDebugLine = "DEBUG <GETBOOT.SCR >NUL";
constexpr std::string_view kGetPartLine = "C:\\GUARD\\GETPART.EXE >NUL";

std::string ScriptFor(std::string_view baseName) {
  const char digit = baseName[0] - 'C' + '2';
  return "n " + std::string(baseName) + ".SEC\r\nl100 " + digit +
         " 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n";
}

struct SelectorCase {
  const char* name;
  std::string_view selector;
  std::int16_t topDrive;
  std::vector<std::string_view> drives;  // base names captured, in order
  int partitionRuns;
  std::vector<std::string_view> otherFiles;  // fingerprints written besides the drives'
  std::int16_t topDriveAfter;
};

std::ostream& operator<<(std::ostream& out, const SelectorCase& c) {
  return out << c.name;
}

const std::vector<std::string_view> kAllButDrives = {"PART.CHK", "COMMAND.CHK", "BAITWARD.CHK",
                                                     "FILECHK1.CHK", "FILECHK2.CHK"};

class BuildFingerprintsSelector : public testing::TestWithParam<SelectorCase> {};

// Every fingerprint file either holds exactly what the sources give or does
// not exist, the home directory holds nothing else unexpected, and the
// tools ran in the order of the steps.
TEST_P(BuildFingerprintsSelector, WritesItsFilesRunsItsToolsAndLeavesTopDrive) {
  const SelectorCase& c = GetParam();
  CapturePc home(c.topDrive);
  // The tool writes other bytes on its second run, so that the second
  // partition-table step of "ALL" shows in PART.CHK.
  const std::string firstTable = Pattern(1536, 50);
  const std::string secondTable = Pattern(1100, 51);
  home.SetPartition(firstTable, secondTable);
  auto& pc = home.Start();

  BuildFingerprints(pc, c.selector);

  std::vector<std::string> expectedLines;
  std::string expectedScripts;
  std::vector<std::string> expectedNames = {"BAIT1.COM", "BAIT2.COM", "BAIT3.COM",
                                            "BAIT4.COM", "BAIT5.COM", "BAITWARD.EXE"};
  for (std::string_view drive : c.drives) {
    expectedLines.emplace_back(kDebugLine);
    expectedScripts += ScriptFor(drive);
    expectedNames.push_back(std::string(drive) + ".SEC");
  }
  for (int run = 0; run < c.partitionRuns; ++run) {
    expectedLines.emplace_back(kGetPartLine);
  }
  if (c.partitionRuns > 0) {
    expectedNames.emplace_back("PART.SEC");
  }
  std::vector<std::string> lines;
  for (const auto& command : pc.commands) {
    lines.push_back(command.line);
  }
  EXPECT_EQ(lines, expectedLines);
  EXPECT_EQ(home.ScriptsSeen(), expectedScripts);

  for (std::string_view fingerprint : CapturePc::kFingerprints) {
    SCOPED_TRACE(fingerprint);
    const std::string_view base = fingerprint.substr(0, fingerprint.find('.'));
    const bool isWritten =
        std::find(c.otherFiles.begin(), c.otherFiles.end(), fingerprint) != c.otherFiles.end() ||
        std::find(c.drives.begin(), c.drives.end(), base) != c.drives.end();
    ASSERT_EQ(home.HomeHas(fingerprint), isWritten);
    if (isWritten) {
      expectedNames.emplace_back(fingerprint);
      const std::string expected = fingerprint != "PART.CHK" ? home.Fresh(fingerprint)
                                   : c.partitionRuns == 2    ? secondTable.substr(0, 1024)
                                                             : firstTable.substr(0, 1024);
      EXPECT_EQ(home.ReadHome(fingerprint), expected);
    }
  }
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(home.HomeNames(), expectedNames);
  EXPECT_EQ(host::settings.topDrive, c.topDriveAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Selectors, BuildFingerprintsSelector,
    testing::Values(
        SelectorCase{
            "AllFromF", "ALL", 4, {"FBOOT", "EBOOT", "DBOOT", "CBOOT"}, 2, kAllButDrives, 1},
        SelectorCase{"AllFromC", "ALL", 1, {"CBOOT"}, 2, kAllButDrives, 1},
        SelectorCase{"AllWithNoDrive", "ALL", 0, {}, 2, kAllButDrives, 0},
        SelectorCase{
            "BootFromF", "BS", 4, {"FBOOT", "EBOOT", "DBOOT", "CBOOT"}, 1, {"PART.CHK"}, 1},
        SelectorCase{"BootFromE", "BS", 3, {"EBOOT", "DBOOT", "CBOOT"}, 1, {"PART.CHK"}, 1},
        SelectorCase{"BootFromD", "BS", 2, {"DBOOT", "CBOOT"}, 1, {"PART.CHK"}, 1},
        SelectorCase{"BootWithNoDrive", "BS", 0, {}, 1, {"PART.CHK"}, 0},
        SelectorCase{"BootAboveF", "BS", 5, {}, 1, {"PART.CHK"}, 5},
        SelectorCase{"BootBelowNone", "BS", -1, {}, 1, {"PART.CHK"}, -1},
        SelectorCase{"Partition", "PT", 4, {}, 1, {"PART.CHK"}, 4},
        SelectorCase{"CommandProcessor", "CO", 4, {}, 0, {"COMMAND.CHK"}, 4},
        SelectorCase{"OwnExecutable", "CH", 4, {}, 0, {"BAITWARD.CHK"}, 4},
        SelectorCase{"LowerCase", "bs", 4, {}, 0, {}, 4},
        SelectorCase{"TrailingBlank", "ALL ", 4, {}, 0, {}, 4},
        SelectorCase{"Empty", "", 4, {}, 0, {}, 4}),
    testsupport::CaseName());

TEST(BuildFingerprints, RewritesOnlyTheBytesOfTheNewImage) {
  CapturePc home(0);
  home.WriteHome("PART.CHK", std::string(1024, 'X'));
  home.WriteHome("COMMAND.CHK", std::string(300, 'Y'));
  home.SetPartition(Pattern(512, 52));
  auto& pc = home.Start();

  BuildFingerprints(pc, "PT");
  BuildFingerprints(pc, "CO");

  EXPECT_EQ(home.ReadHome("PART.CHK"), Pattern(512, 52) + std::string(512, 'X'));
  EXPECT_EQ(home.ReadHome("COMMAND.CHK"),
            home.ReadShell("COMMAND.COM").substr(0, 128) + std::string(300 - 128, 'Y'));
}

struct MissingSourceCase {
  const char* name;
  std::string_view selector;
  std::int16_t topDrive;
  std::function<void(const CapturePc&)> arrange;
  std::function<void(const CapturePc&)> check;
};

std::ostream& operator<<(std::ostream& out, const MissingSourceCase& c) {
  return out << c.name;
}

class BuildFingerprintsMissingSource : public testing::TestWithParam<MissingSourceCase> {};

// A source that is not there reads as empty and is left behind empty; an
// empty image writes nothing, so the fingerprint keeps its bytes or is new
// and empty.
TEST_P(BuildFingerprintsMissingSource, LeavesEmptyFilesAndKeepsOldBytes) {
  const MissingSourceCase& c = GetParam();
  CapturePc home(c.topDrive);
  c.arrange(home);
  auto& pc = home.Start();
  BuildFingerprints(pc, c.selector);
  c.check(home);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BuildFingerprintsMissingSource,
    testing::Values(
        MissingSourceCase{"CommandProcessorNoFingerprint", "CO", 0,
                          [](const CapturePc& home) { home.RemoveShell("COMMAND.COM"); },
                          [](const CapturePc& home) {
                            EXPECT_EQ(home.ReadShell("COMMAND.COM"), "");
                            EXPECT_TRUE(home.HomeHas("COMMAND.CHK"));
                            EXPECT_EQ(home.ReadHome("COMMAND.CHK"), "");
                          }},
        MissingSourceCase{"CommandProcessorOldFingerprint", "CO", 0,
                          [](const CapturePc& home) {
                            home.RemoveShell("COMMAND.COM");
                            home.WriteHome("COMMAND.CHK", "old head");
                          },
                          [](const CapturePc& home) {
                            EXPECT_EQ(home.ReadShell("COMMAND.COM"), "");
                            EXPECT_EQ(home.ReadHome("COMMAND.CHK"), "old head");
                          }},
        MissingSourceCase{"OwnExecutable", "CH", 0,
                          [](const CapturePc& home) { home.RemoveHome("BAITWARD.EXE"); },
                          [](const CapturePc& home) {
                            EXPECT_EQ(home.ReadHome("BAITWARD.EXE"), "");
                            EXPECT_TRUE(home.HomeHas("BAITWARD.CHK"));
                            EXPECT_EQ(home.ReadHome("BAITWARD.CHK"), "");
                          }},
        // A capture that wrote nothing is not made up: no capture file is left.
        MissingSourceCase{"BootSectorNeverCaptured", "BS", 1,
                          [](const CapturePc& home) { home.RemoveBootSector("2"); },
                          [](const CapturePc& home) {
                            EXPECT_FALSE(home.HomeHas("CBOOT.SEC"));
                            EXPECT_TRUE(home.HomeHas("CBOOT.CHK"));
                            EXPECT_EQ(home.ReadHome("CBOOT.CHK"), "");
                          }},
        // What an earlier capture left is removed before the capture, so it
        // never becomes the fingerprint of a drive that cannot be read now.
        MissingSourceCase{"BootSectorEarlierCaptureNotCopied", "BS", 1,
                          [](const CapturePc& home) {
                            home.RemoveBootSector("2");
                            home.WriteHome("CBOOT.SEC", Pattern(600, 53));
                          },
                          [](const CapturePc& home) {
                            EXPECT_FALSE(home.HomeHas("CBOOT.SEC"));
                            EXPECT_EQ(home.ReadHome("CBOOT.CHK"), "");
                          }},
        MissingSourceCase{
            "BootSectorOldFingerprintKept", "BS", 1,
            [](const CapturePc& home) {
              home.RemoveBootSector("2");
              home.WriteHome("CBOOT.CHK", Pattern(512, 52));
            },
            [](const CapturePc& home) { EXPECT_EQ(home.ReadHome("CBOOT.CHK"), Pattern(512, 52)); }},
        MissingSourceCase{"PartitionNeverCaptured", "PT", 0,
                          [](const CapturePc& home) { home.RemovePartition(); },
                          [](const CapturePc& home) {
                            EXPECT_FALSE(home.HomeHas("PART.SEC"));
                            EXPECT_TRUE(home.HomeHas("PART.CHK"));
                            EXPECT_EQ(home.ReadHome("PART.CHK"), "");
                          }},
        MissingSourceCase{"PartitionEarlierCaptureNotCopied", "PT", 0,
                          [](const CapturePc& home) {
                            home.RemovePartition();
                            home.WriteHome("PART.SEC", Pattern(512, 51));
                          },
                          [](const CapturePc& home) {
                            EXPECT_FALSE(home.HomeHas("PART.SEC"));
                            EXPECT_EQ(home.ReadHome("PART.CHK"), "");
                          }},
        MissingSourceCase{"BaitFile", "ALL", 0,
                          [](const CapturePc& home) {
                            home.RemoveHome("BAIT3.COM");
                            home.WriteHome("FILECHK1.CHK", std::string(160, 'Z'));
                            home.WriteHome("FILECHK2.CHK", std::string(160, 'Z'));
                          },
                          [](const CapturePc& home) {
                            EXPECT_EQ(home.ReadHome("BAIT3.COM"), "");
                            for (std::string_view file : {"FILECHK1.CHK", "FILECHK2.CHK"}) {
                              SCOPED_TRACE(file);
                              const std::string slots = home.ReadHome(file);
                              const std::string fresh = home.Fresh(file);  // no slot 3
                              EXPECT_EQ(slots, fresh.substr(0, 64) + std::string(32, 'Z') +
                                                   fresh.substr(64));
                            }
                          }}),
    testsupport::CaseName());

// Started outside the home directory, every source and fingerprint is taken
// under its homeDir or shellDir path, never by bare name: the copies of
// each source in the start directory are decoys, and so is the PART.SEC
// that the partition tool writes there. The captures an earlier run left in
// the home directory are removed, not copied: nothing was captured there now.
TEST(BuildFingerprints, ReadsAndWritesUnderTheSettingsDirectoriesOnly) {
  CapturePc home(1);
  const std::vector<std::string> homeBefore = home.HomeNames();
  home.WriteHome("CBOOT.SEC", Pattern(600, 54));
  home.WriteHome("PART.SEC", Pattern(1100, 55));
  for (std::string_view decoy : {"CBOOT.SEC", "BAITWARD.EXE", "COMMAND.COM", "BAIT1.COM"}) {
    home.folder().WriteHostFile("C/START/" + std::string(decoy), Pattern(700, 56));
  }
  auto& pc = home.Start({}, "C:\\START");

  BuildFingerprints(pc, "ALL");

  EXPECT_EQ(home.ReadHome("CBOOT.CHK"), "");
  EXPECT_EQ(home.ReadHome("PART.CHK"), "");
  for (std::string_view fingerprint :
       {"COMMAND.CHK", "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK"}) {
    EXPECT_EQ(home.ReadHome(fingerprint), home.Fresh(fingerprint)) << fingerprint;
  }
  // The debugger, run in the start directory, found no script there.
  EXPECT_EQ(home.ScriptsSeen(), "");
  EXPECT_FALSE(home.HomeHas("GETBOOT.SCR"));
  std::vector<std::string> expectedHome = homeBefore;
  for (std::string_view fingerprint :
       {"CBOOT.CHK", "PART.CHK", "COMMAND.CHK", "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK"}) {
    expectedHome.emplace_back(fingerprint);
  }
  std::sort(expectedHome.begin(), expectedHome.end());
  EXPECT_EQ(home.HomeNames(), expectedHome);
}

// A bait file under 32 bytes fills only the start of its slots; the rest of
// each slot keeps the old bytes.
TEST(BuildFingerprints, ShortBaitFilesWriteOnlyTheirOwnBytes) {
  CapturePc home(0);
  const std::string one = "\x01";
  const std::string ten = Pattern(10, 90);
  const std::string thirtyOne = Pattern(31, 91);
  home.WriteHome("BAIT2.COM", ten);
  home.WriteHome("BAIT4.COM", one);
  home.WriteHome("BAIT5.COM", thirtyOne);
  home.WriteHome("FILECHK1.CHK", std::string(160, 'Z'));
  home.WriteHome("FILECHK2.CHK", std::string(200, 'Z'));
  auto& pc = home.Start();

  BuildFingerprints(pc, "ALL");

  const std::string bait1 = home.ReadHome("BAIT1.COM");
  const std::string bait3 = home.ReadHome("BAIT3.COM");
  EXPECT_EQ(home.ReadHome("FILECHK1.CHK"), bait1.substr(0, 32) + ten + std::string(22, 'Z') +
                                               bait3.substr(0, 32) + one + std::string(31, 'Z') +
                                               thirtyOne + "Z");
  EXPECT_EQ(home.ReadHome("FILECHK2.CHK"),
            bait1.substr(bait1.size() - 32) + ten + std::string(22, 'Z') +
                bait3.substr(bait3.size() - 32) + one + std::string(31, 'Z') + thirtyOne +
                std::string(41, 'Z'));
}

TEST(BuildFingerprints, SlotFilesOfAFreshBuildEndWithTheLastBaitsBytes) {
  CapturePc home(0);
  home.WriteHome("BAIT5.COM", Pattern(20, 92));
  auto& pc = home.Start();
  BuildFingerprints(pc, "ALL");
  EXPECT_EQ(home.ReadHome("FILECHK1.CHK").size(), 128u + 20u);
  EXPECT_EQ(home.ReadHome("FILECHK2.CHK").size(), 128u + 20u);
}

TEST(BuildFingerprints, EntriesNamingOneFileGetIdenticalSlots) {
  CapturePc home(0);
  host::settings.bait[3].name = "BAIT1.COM";
  auto& pc = home.Start();
  BuildFingerprints(pc, "ALL");
  for (std::string_view file : {"FILECHK1.CHK", "FILECHK2.CHK"}) {
    SCOPED_TRACE(file);
    const std::string slots = home.ReadHome(file);
    ASSERT_EQ(slots.size(), 160u);
    EXPECT_EQ(slots.substr(96, 32), slots.substr(0, 32));
    EXPECT_NE(slots.substr(96, 32), slots.substr(64, 32));
  }
}

// The last bait file is too long to hold: nothing of the bait step is
// written, although the first four were read, while the earlier steps'
// fingerprints stay.
TEST(BuildFingerprintsDeathTest, BaitFileOf32768BytesEndsTheRunAfterTheEarlierSteps) {
  GTEST_FLAG_SET(death_test_style, "fast");
  CapturePc home(1);
  home.WriteHome("BAIT5.COM", Pattern(32768, 93));
  auto& pc = home.Start();

  EXPECT_EXIT(BuildFingerprints(pc, "ALL"), testing::ExitedWithCode(255), "Illegal function call");

  for (std::string_view written : {"CBOOT.CHK", "PART.CHK", "COMMAND.CHK", "BAITWARD.CHK"}) {
    SCOPED_TRACE(written);
    EXPECT_EQ(home.ReadHome(written), home.Fresh(written));
  }
  EXPECT_FALSE(home.HomeHas("FILECHK1.CHK"));
  EXPECT_FALSE(home.HomeHas("FILECHK2.CHK"));
}

TEST(BuildFingerprintsDeathTest, ReadOnlyFingerprintEndsTheRunWithAccessError) {
  GTEST_FLAG_SET(death_test_style, "fast");
  CapturePc home(0);
  home.WriteHome("PART.CHK", "old table");
  home.MakeHomeFileReadOnly("PART.CHK");
  auto& pc = home.Start();

  EXPECT_EXIT(BuildFingerprints(pc, "PT"), testing::ExitedWithCode(255), "Path/File access error");
  EXPECT_EQ(home.ReadHome("PART.CHK"), "old table");
}

}  // namespace
}  // namespace fingerprints
