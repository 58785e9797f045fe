#include "fingerprints/fingerprint_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "capture_pc.h"
#include "support/case_name.h"

// The builder where a source is missing, where the start directory holds
// decoys, and where a source or a fingerprint ends the run.

namespace fingerprints {
namespace {

using fingerprints_test::CapturePc;
using fingerprints_test::Pattern;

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

const MissingSourceCase kMissingSources[] = {
    {.name = "CommandProcessorNoFingerprint",
     .selector = "CO",
     .topDrive = 0,
     .arrange = [](const CapturePc& home) { home.RemoveShell("COMMAND.COM"); },
     .check =
         [](const CapturePc& home) {
           EXPECT_EQ(home.ReadShell("COMMAND.COM"), "");
           EXPECT_TRUE(home.HomeHas("COMMAND.CHK"));
           EXPECT_EQ(home.ReadHome("COMMAND.CHK"), "");
         }},
    {.name = "CommandProcessorOldFingerprint",
     .selector = "CO",
     .topDrive = 0,
     .arrange =
         [](const CapturePc& home) {
           home.RemoveShell("COMMAND.COM");
           home.WriteHome("COMMAND.CHK", "old head");
         },
     .check =
         [](const CapturePc& home) {
           EXPECT_EQ(home.ReadShell("COMMAND.COM"), "");
           EXPECT_EQ(home.ReadHome("COMMAND.CHK"), "old head");
         }},
    {.name = "OwnExecutable",
     .selector = "CH",
     .topDrive = 0,
     .arrange = [](const CapturePc& home) { home.RemoveHome("BAITWARD.EXE"); },
     .check =
         [](const CapturePc& home) {
           EXPECT_EQ(home.ReadHome("BAITWARD.EXE"), "");
           EXPECT_TRUE(home.HomeHas("BAITWARD.CHK"));
           EXPECT_EQ(home.ReadHome("BAITWARD.CHK"), "");
         }},
    // An empty partition capture is the tool's word that the BIOS reports no
    // hard disk: it writes nothing, so a new fingerprint is empty.
    {.name = "PartitionOfAPcWithoutHardDisk",
     .selector = "PT",
     .topDrive = 0,
     .arrange = [](const CapturePc& home) { home.SetPartition(""); },
     .check =
         [](const CapturePc& home) {
           EXPECT_FALSE(home.HomeHas("PART.SEC"));
           EXPECT_TRUE(home.HomeHas("PART.CHK"));
           EXPECT_EQ(home.ReadHome("PART.CHK"), "");
         }},
    {.name = "PartitionOfAPcWithoutHardDiskKeepsAnOldFingerprint",
     .selector = "PT",
     .topDrive = 0,
     .arrange =
         [](const CapturePc& home) {
           home.SetPartition("");
           home.WriteHome("PART.CHK", Pattern(512, 51));
         },
     .check =
         [](const CapturePc& home) { EXPECT_EQ(home.ReadHome("PART.CHK"), Pattern(512, 51)); }},
    {.name = "BaitFile",
     .selector = "ALL",
     .topDrive = 0,
     .arrange =
         [](const CapturePc& home) {
           home.RemoveHome("BAIT3.COM");
           home.WriteHome("FILECHK1.CHK", std::string(160, 'Z'));
           home.WriteHome("FILECHK2.CHK", std::string(160, 'Z'));
         },
     .check =
         [](const CapturePc& home) {
           EXPECT_EQ(home.ReadHome("BAIT3.COM"), "");
           for (std::string_view file : {"FILECHK1.CHK", "FILECHK2.CHK"}) {
             SCOPED_TRACE(file);
             const std::string slots = home.ReadHome(file);
             const std::string fresh = home.Fresh(file);  // no slot 3
             EXPECT_EQ(slots, fresh.substr(0, 64) + std::string(32, 'Z') + fresh.substr(64));
           }
         }},
};

INSTANTIATE_TEST_SUITE_P(Sources, BuildFingerprintsMissingSource,
                         testing::ValuesIn(kMissingSources), testsupport::CaseName());

// Started outside the home directory, every source and fingerprint is taken
// under its homeDir or shellDir path, never by bare name: the copies of each
// source in the start directory are decoys.
TEST(BuildFingerprints, ReadsAndWritesUnderTheSettingsDirectoriesOnly) {
  CapturePc home(1);
  const std::vector<std::string> homeBefore = home.HomeNames();
  for (std::string_view decoy : {"BAITWARD.EXE", "COMMAND.COM", "COMMAND.CHK", "BAITWARD.CHK"}) {
    home.folder().WriteHostFile("C/START/" + std::string(decoy), Pattern(700, 56));
  }
  auto& pc = home.Start({}, "C:\\START");

  BuildFingerprints(pc, "CO");
  BuildFingerprints(pc, "CH");

  for (std::string_view fingerprint : {"COMMAND.CHK", "BAITWARD.CHK"}) {
    EXPECT_EQ(home.ReadHome(fingerprint), home.Fresh(fingerprint)) << fingerprint;
    EXPECT_EQ(home.folder().ReadHostFile("C/START/" + std::string(fingerprint)), Pattern(700, 56));
  }
  std::vector<std::string> expectedHome = homeBefore;
  expectedHome.emplace_back("BAITWARD.CHK");
  expectedHome.emplace_back("COMMAND.CHK");
  std::sort(expectedHome.begin(), expectedHome.end());
  EXPECT_EQ(home.HomeNames(), expectedHome);
}

// Started outside the home directory, the tools write their captures in the
// start directory, where the builder does not look: the captures that an
// earlier run left in the home directory are removed, not copied, the one in
// the start directory is a decoy, and the run ends naming the capture that
// is missing under homeDir.
TEST(BuildFingerprintsDeathTest, ACaptureMadeOutsideTheHomeDirectoryIsNotFound) {
  GTEST_FLAG_SET(death_test_style, "fast");
  CapturePc home(1);
  home.WriteHome("CBOOT.SEC", Pattern(512, 54));
  home.WriteHome("PART.SEC", Pattern(1100, 55));
  home.folder().WriteHostFile("C/START/CBOOT.SEC", Pattern(512, 56));
  auto& pc = home.Start({}, "C:\\START");

  EXPECT_EXIT(BuildFingerprints(pc, "ALL"), testing::ExitedWithCode(255),
              "C:.GUARD.CBOOT.SEC: File not found");

  // The debugger, run in the start directory, found no script there.
  EXPECT_EQ(home.ScriptsSeen(), "");
  for (std::string_view name : {"CBOOT.SEC", "CBOOT.CHK", "GETBOOT.SCR"}) {
    EXPECT_FALSE(home.HomeHas(name)) << name;
  }
  EXPECT_EQ(home.folder().ReadHostFile("C/START/CBOOT.SEC"), Pattern(512, 56));
}

// A capture that a tool did not leave, or a tool the run cannot find, ends
// the run with the report naming the file; the fingerprint is left as it
// was, and no capture is left behind. "" for a fingerprint that stays away.
struct FailedCaptureCase {
  const char* name;
  std::string_view selector;
  std::function<void(const CapturePc&)> arrange;
  std::string_view report;  // what the error line on standard error ends with
  std::string_view fingerprint;
  std::string oldFingerprint = "";
  bool toolRan = true;
};

std::ostream& operator<<(std::ostream& out, const FailedCaptureCase& c) {
  return out << c.name;
}

class BuildFingerprintsFailedCapture : public testing::TestWithParam<FailedCaptureCase> {};

TEST_P(BuildFingerprintsFailedCapture, EndsTheRunNamingTheFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const FailedCaptureCase& c = GetParam();
  CapturePc home(1);
  c.arrange(home);
  if (!c.oldFingerprint.empty()) {
    home.WriteHome(c.fingerprint, c.oldFingerprint);
  }
  auto& pc = home.Start();

  EXPECT_EXIT(BuildFingerprints(pc, c.selector), testing::ExitedWithCode(255), c.report.data());

  EXPECT_EQ(home.HomeHas(c.fingerprint), !c.oldFingerprint.empty());
  EXPECT_EQ(home.ReadHome(c.fingerprint), c.oldFingerprint);
  for (std::string_view capture : {"CBOOT.SEC", "PART.SEC", "GETBOOT.SCR"}) {
    EXPECT_FALSE(home.HomeHas(capture)) << capture;
  }
  EXPECT_EQ(home.Commands().empty(), !c.toolRan);
}

const FailedCaptureCase kFailedCaptures[] = {
    {.name = "BootSectorNeverCaptured",
     .selector = "BS",
     .arrange = [](const CapturePc& home) { home.RemoveBootSector("2"); },
     .report = "C:.GUARD.CBOOT.SEC: File not found",
     .fingerprint = "CBOOT.CHK"},
    // What an earlier capture left is removed before the capture, so it
    // never becomes the fingerprint of a drive that cannot be read now.
    {.name = "BootSectorEarlierCaptureNotCopied",
     .selector = "BS",
     .arrange =
         [](const CapturePc& home) {
           home.RemoveBootSector("2");
           home.WriteHome("CBOOT.SEC", Pattern(512, 53));
         },
     .report = "C:.GUARD.CBOOT.SEC: File not found",
     .fingerprint = "CBOOT.CHK"},
    {.name = "BootSectorOldFingerprintKept",
     .selector = "BS",
     .arrange = [](const CapturePc& home) { home.RemoveBootSector("2"); },
     .report = "C:.GUARD.CBOOT.SEC: File not found",
     .fingerprint = "CBOOT.CHK",
     .oldFingerprint = Pattern(512, 52)},
    {.name = "BootSectorShorterThanASector",
     .selector = "BS",
     .arrange = [](const CapturePc& home) { home.SetBootSector("2", Pattern(511, 57)); },
     .report = "C:.GUARD.CBOOT.SEC: Input past end of file",
     .fingerprint = "CBOOT.CHK"},
    {.name = "PartitionNeverCaptured",
     .selector = "PT",
     .arrange = [](const CapturePc& home) { home.RemovePartition(); },
     .report = "C:.GUARD.PART.SEC: File not found",
     .fingerprint = "PART.CHK"},
    {.name = "PartitionEarlierCaptureNotCopied",
     .selector = "PT",
     .arrange =
         [](const CapturePc& home) {
           home.RemovePartition();
           home.WriteHome("PART.SEC", Pattern(512, 51));
         },
     .report = "C:.GUARD.PART.SEC: File not found",
     .fingerprint = "PART.CHK",
     .oldFingerprint = Pattern(1024, 50)},
    {.name = "PartitionToolMissing",
     .selector = "PT",
     .arrange = [](const CapturePc& home) { home.RemoveHome("GETPART.EXE"); },
     .report = "C:.GUARD.GETPART.EXE: File not found",
     .fingerprint = "PART.CHK",
     .toolRan = false},
    {.name = "DebuggerMissing",
     .selector = "BS",
     .arrange =
         [](const CapturePc& home) {
           std::filesystem::remove(home.folder().HostPath("C/TOOLS/DEBUG.COM"));
         },
     .report = "DEBUG: File not found",
     .fingerprint = "CBOOT.CHK",
     .toolRan = false},
};

INSTANTIATE_TEST_SUITE_P(Captures, BuildFingerprintsFailedCapture,
                         testing::ValuesIn(kFailedCaptures), testsupport::CaseName());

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

// A bait file of 65,536 bytes or more would read as its length less a
// multiple of 65,536, and its slots would be those of a prefix: it is
// refused by its whole length, before either slot file is written.
TEST(BuildFingerprintsDeathTest, BaitFileOf65536BytesOrMoreIsRefusedByItsWholeLength) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const std::size_t size : {65536u, 65636u, 65536u + 32767u, 3u * 65536u + 10u}) {
    SCOPED_TRACE(testing::Message() << size << "-byte bait file");
    CapturePc home(1);
    home.WriteHome("BAIT2.COM", Pattern(size, 92));
    auto& pc = home.Start();

    EXPECT_EXIT(BuildFingerprints(pc, "ALL"), testing::ExitedWithCode(255),
                "Illegal function call");

    EXPECT_FALSE(home.HomeHas("FILECHK1.CHK"));
    EXPECT_FALSE(home.HomeHas("FILECHK2.CHK"));
  }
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
