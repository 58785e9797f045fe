#include "fingerprints/fingerprint_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  std::vector<std::string_view> drives = {};  // base names captured, in order
  int partitionRuns = 0;
  std::vector<std::string_view> otherFiles = {};  // fingerprints written besides the drives'
  std::int16_t topDriveAfter;
};

std::ostream& operator<<(std::ostream& out, const SelectorCase& c) {
  return out << c.name;
}

const std::vector<std::string_view> kBaitImages = {"FILECHK3.CHK", "FILEIMG1.CHK", "FILEIMG2.CHK",
                                                   "FILEIMG3.CHK", "FILEIMG4.CHK", "FILEIMG5.CHK"};
const std::vector<std::string_view> kAllButDrives = {
    "PART.CHK",     "COMMAND.CHK",  "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK",
    "COMMAND.CPY",  "BAITWARD.CPY", "FILECHK3.CHK", "FILEIMG1.CHK", "FILEIMG2.CHK",
    "FILEIMG3.CHK", "FILEIMG4.CHK", "FILEIMG5.CHK"};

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
  // No capture outlives its copy: the home directory holds no .SEC file.
  std::vector<std::string> expectedNames = {"BAIT1.COM",    "BAIT2.COM",  "BAIT3.COM",
                                            "BAIT4.COM",    "BAIT5.COM",  "BAITWARD.EXE",
                                            "GETBAITS.EXE", "GETPART.EXE"};
  for (std::string_view drive : c.drives) {
    expectedLines.emplace_back(kDebugLine);
    expectedScripts += ScriptFor(drive);
  }
  for (int run = 0; run < c.partitionRuns; ++run) {
    expectedLines.emplace_back(kGetPartLine);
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

const SelectorCase kSelectors[] = {
    {.name = "AllFromF",
     .selector = "ALL",
     .topDrive = 4,
     .drives = {"FBOOT", "EBOOT", "DBOOT", "CBOOT"},
     .partitionRuns = 2,
     .otherFiles = kAllButDrives,
     .topDriveAfter = 1},
    {.name = "AllFromC",
     .selector = "ALL",
     .topDrive = 1,
     .drives = {"CBOOT"},
     .partitionRuns = 2,
     .otherFiles = kAllButDrives,
     .topDriveAfter = 1},
    {.name = "AllWithNoDrive",
     .selector = "ALL",
     .topDrive = 0,
     .partitionRuns = 2,
     .otherFiles = kAllButDrives,
     .topDriveAfter = 0},
    {.name = "BootFromF",
     .selector = "BS",
     .topDrive = 4,
     .drives = {"FBOOT", "EBOOT", "DBOOT", "CBOOT"},
     .partitionRuns = 1,
     .otherFiles = {"PART.CHK"},
     .topDriveAfter = 1},
    {.name = "BootFromE",
     .selector = "BS",
     .topDrive = 3,
     .drives = {"EBOOT", "DBOOT", "CBOOT"},
     .partitionRuns = 1,
     .otherFiles = {"PART.CHK"},
     .topDriveAfter = 1},
    {.name = "BootFromD",
     .selector = "BS",
     .topDrive = 2,
     .drives = {"DBOOT", "CBOOT"},
     .partitionRuns = 1,
     .otherFiles = {"PART.CHK"},
     .topDriveAfter = 1},
    {.name = "BootWithNoDrive",
     .selector = "BS",
     .topDrive = 0,
     .partitionRuns = 1,
     .otherFiles = {"PART.CHK"},
     .topDriveAfter = 0},
    {.name = "BootAboveF",
     .selector = "BS",
     .topDrive = 5,
     .partitionRuns = 1,
     .otherFiles = {"PART.CHK"},
     .topDriveAfter = 5},
    {.name = "BootBelowNone",
     .selector = "BS",
     .topDrive = -1,
     .partitionRuns = 1,
     .otherFiles = {"PART.CHK"},
     .topDriveAfter = -1},
    {.name = "Partition",
     .selector = "PT",
     .topDrive = 4,
     .partitionRuns = 1,
     .otherFiles = {"PART.CHK"},
     .topDriveAfter = 4},
    {.name = "CommandProcessor",
     .selector = "CO",
     .topDrive = 4,
     .otherFiles = {"COMMAND.CHK"},
     .topDriveAfter = 4},
    {.name = "OwnExecutable",
     .selector = "CH",
     .topDrive = 4,
     .otherFiles = {"BAITWARD.CHK"},
     .topDriveAfter = 4},
    {.name = "CommandProcessorWhole",
     .selector = "CI",
     .topDrive = 4,
     .otherFiles = {"COMMAND.CPY"},
     .topDriveAfter = 4},
    {.name = "OwnExecutableWhole",
     .selector = "OI",
     .topDrive = 4,
     .otherFiles = {"BAITWARD.CPY"},
     .topDriveAfter = 4},
    {.name = "BaitFilesWhole",
     .selector = "BI",
     .topDrive = 4,
     .otherFiles = kBaitImages,
     .topDriveAfter = 4},
    {.name = "LowerCase", .selector = "bs", .topDrive = 4, .topDriveAfter = 4},
    {.name = "TrailingBlank", .selector = "ALL ", .topDrive = 4, .topDriveAfter = 4},
    {.name = "Empty", .selector = "", .topDrive = 4, .topDriveAfter = 4},
};

INSTANTIATE_TEST_SUITE_P(Selectors, BuildFingerprintsSelector, testing::ValuesIn(kSelectors),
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

// The whole images are made anew, unlike the heads and slots: nothing of a
// longer earlier image stays behind to fail every later check.
TEST(BuildFingerprints, WholeImagesReplaceLongerEarlierOnes) {
  CapturePc home(0);
  for (std::string_view image : {"COMMAND.CPY", "BAITWARD.CPY", "FILEIMG2.CHK"}) {
    home.WriteHome(image, std::string(20000, 'X'));
  }
  auto& pc = home.Start();

  BuildFingerprints(pc, "ALL");

  EXPECT_EQ(home.ReadHome("COMMAND.CPY"), home.ReadShell("COMMAND.COM"));
  EXPECT_EQ(home.ReadHome("BAITWARD.CPY"), home.ReadHome("BAITWARD.EXE"));
  EXPECT_EQ(home.ReadHome("FILEIMG2.CHK"), home.ReadHome("BAIT2.COM"));
}

// Programs are copied a block of 16,384 bytes at a time.
TEST(BuildFingerprints, CopiesProgramsOfSeveralBlocksWhole) {
  struct Case {
    const char* name;
    std::size_t length;
  };
  constexpr Case kCases[] = {{"OneByteUnderABlock", 16383},
                             {"ExactlyTwoBlocks", 2 * 16384},
                             {"LastBlockShort", 3 * 16384 + 100},
                             {"Empty", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CapturePc home(0);
    home.WriteShell("COMMAND.COM", Pattern(c.length, 61));
    home.WriteHome("BAITWARD.EXE", Pattern(c.length + 1, 71));
    auto& pc = home.Start();

    BuildFingerprints(pc, "CI");
    BuildFingerprints(pc, "OI");

    EXPECT_EQ(home.ReadHome("COMMAND.CPY").size(), c.length);
    EXPECT_EQ(home.ReadHome("COMMAND.CPY"), Pattern(c.length, 61));
    EXPECT_EQ(home.ReadHome("BAITWARD.CPY"), Pattern(c.length + 1, 71));
  }
}

// Each bait's directory entry: its attribute byte, then its time and date
// as DOS packs them, low byte first; a read-only bait keeps that bit.
TEST(BuildFingerprints, EntrySlotsHoldEachBaitsAttributesTimeAndDate) {
  CapturePc home(0);
  // 5 March 2024 14:27:38 UTC: date 44 << 9 | 3 << 5 | 5, time 14 << 11 | 27 << 5 | 19.
  constexpr std::int64_t kMarch2024 = 1709648858;
  for (std::string_view bait : CapturePc::kBaitNames) {
    home.SetHomeTime(bait, kMarch2024);
  }
  // 1 January 1980 0:00:01 UTC, the first DOS date; the odd second is lost.
  home.SetHomeTime("BAIT4.COM", 315532801);
  home.MakeHomeFileReadOnly("BAIT2.COM");
  auto& pc = home.Start();

  BuildFingerprints(pc, "BI");

  const std::string march = "\x20\x73\x73\x65\x58";
  EXPECT_EQ(home.ReadHome("FILECHK3.CHK"), march + "\x21\x73\x73\x65\x58" + march +
                                               std::string("\x20\x00\x00\x21\x00", 5) + march);
}

// A bait missing at build time is left behind empty, as the reads leave it;
// its image is empty and its entry is that empty file's.
TEST(BuildFingerprints, AMissingBaitGivesAnEmptyImageAndTheEntryOfTheFileLeft) {
  CapturePc home(0);
  home.RemoveHome("BAIT3.COM");
  home.WriteHome("FILEIMG3.CHK", "old image");
  auto& pc = home.Start();

  BuildFingerprints(pc, "BI");

  EXPECT_TRUE(home.HomeHas("BAIT3.COM"));
  EXPECT_EQ(home.ReadHome("BAIT3.COM"), "");
  EXPECT_TRUE(home.HomeHas("FILEIMG3.CHK"));
  EXPECT_EQ(home.ReadHome("FILEIMG3.CHK"), "");
  EXPECT_EQ(home.ReadHome("FILECHK3.CHK").substr(10, 5), home.HomeEntry("BAIT3.COM"));
}

}  // namespace
}  // namespace fingerprints
