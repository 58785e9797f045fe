#include "checks/boot_partition_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check_pc.h"
#include "host/settings_file.h"
#include "support/case_name.h"

namespace checks_test {
namespace {

constexpr std::string_view kBanner = "Checking BOOT Sector and PARTITION Table ...";
constexpr std::string_view kPartitionOk = "PARTITION TABLE             OK \xFB";
constexpr std::string_view kPartitionError = "! ERROR PARTITION TABLE CHANGED !";

struct Drive {
  char letter;
  std::int16_t code;
  std::string_view baseName;
};

constexpr Drive kDrives[] = {
    {'F', 4, "FBOOT"}, {'E', 3, "EBOOT"}, {'D', 2, "DBOOT"}, {'C', 1, "CBOOT"}};

std::string Named(std::string_view baseName, std::string_view extension) {
  return std::string(baseName) + std::string(extension);
}

// Every drive and the partition table with a capture equal to its
// fingerprint, except the drives named in changedDrives and, when asked, the
// partition table, whose fingerprints differ in one byte.
void PrepareImages(const CheckPc& pc, std::string_view changedDrives, bool partitionChanged) {
  for (const Drive& drive : kDrives) {
    const std::string sector = Pattern(512, drive.code);
    pc.SetBootSector(std::to_string(drive.code + 1), sector);
    std::string fingerprint = sector;
    if (changedDrives.find(drive.letter) != std::string_view::npos) {
      fingerprint[300] = static_cast<char>(fingerprint[300] ^ 0x55);
    }
    pc.WriteHome(Named(drive.baseName, ".CHK"), fingerprint);
  }
  const std::string table = Pattern(1024, 9);
  pc.SetPartition(table);
  std::string fingerprint = table;
  if (partitionChanged) {
    fingerprint[1023] = static_cast<char>(fingerprint[1023] ^ 1);
  }
  pc.WriteHome("PART.CHK", fingerprint);
}

std::vector<std::string> CapturesFrom(std::int16_t topDrive) {
  std::vector<std::string> captures;
  if (topDrive < 1 || topDrive > 4) {
    return captures;
  }
  for (const Drive& drive : kDrives) {
    if (drive.code <= topDrive) {
      captures.push_back(Named(drive.baseName, ".SEC"));
    }
  }
  return captures;
}

// A row names what differs from a walk in which nothing changed and no
// drive line is shown.
struct WalkCase {
  const char* name;
  std::int16_t topDrive;
  std::string_view changedDrives = "";
  bool partitionChanged = false;
  int status = 0;
  int bootColumn = 0;  // 0: row 5 stays blank
  std::string_view bootLine = "";
  std::string_view partitionLine = kPartitionOk;
  int bells = 0;
};

std::ostream& operator<<(std::ostream& out, const WalkCase& c) {
  return out << c.name;
}

class DriveWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(DriveWalk, ComparesEveryDriveAndThePartitionTableBeforeTheAlert) {
  const WalkCase& c = GetParam();
  CheckPc pc;
  host::settings.topDrive = c.topDrive;
  PrepareImages(pc, c.changedDrives, c.partitionChanged);
  pc.LeaveEarlierScreen();

  const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::CheckBootAndPartition(pc.pc()); });

  ASSERT_EQ(end.status, c.status);
  EXPECT_EQ(end.screen.Text(2, 18, static_cast<int>(kBanner.size())), kBanner);
  EXPECT_EQ(end.screen.RowText(5),
            c.bootColumn == 0 ? Placed(1, "") : Placed(c.bootColumn, c.bootLine));
  EXPECT_EQ(end.screen.RowText(6), Placed(c.partitionLine.size() == 32 ? 24 : 23, c.partitionLine));
  EXPECT_EQ(end.screen.CellAt(6, 24).attribute, kWhiteOnBlack);
  EXPECT_EQ(end.screen.RowText(20), Placed(1, ""));
  EXPECT_EQ(end.standardOutput, std::string(static_cast<std::size_t>(c.bells), '\a'));
  EXPECT_EQ(pc.DebugCaptures(), CapturesFrom(c.topDrive));
  ASSERT_FALSE(pc.Commands().empty());
  EXPECT_EQ(pc.Commands().back(), "C:\\GUARD\\GETPART.EXE >NUL");
  EXPECT_FALSE(pc.HomeHas("GETBOOT.SCR"));
  if (c.status == 0) {
    EXPECT_EQ(host::settings.topDrive, 0);
    ASSERT_EQ(pc.pc().Waits().size(), 1u);
    EXPECT_EQ(pc.pc().Waits()[0].requestedTicks, 18u);
  } else {
    EXPECT_EQ(end.screen.CellAt(12, 12).attribute, kWhiteOnRed);
  }
}

constexpr std::string_view kCOk = "BOOT SECTOR C:              OK \xFB";
constexpr std::string_view kCError = "! ERROR BOOT SECTOR  C:  CHANGED !";

constexpr WalkCase kWalks[] = {
    {.name = "AllEqualFromF", .topDrive = 4, .bootColumn = 24, .bootLine = kCOk},
    {.name = "NoDrive", .topDrive = 0},
    {.name = "CodeAboveF", .topDrive = 5},
    {.name = "NegativeCode", .topDrive = -1, .changedDrives = "C"},
    {.name = "BootCAndPartition",
     .topDrive = 1,
     .changedDrives = "C",
     .partitionChanged = true,
     .status = 4,
     .bootColumn = 23,
     .bootLine = kCError,
     .partitionLine = kPartitionError,
     .bells = 3},
    {.name = "OnlyPartition",
     .topDrive = 3,
     .partitionChanged = true,
     .status = 4,
     .bootColumn = 24,
     .bootLine = kCOk,
     .partitionLine = kPartitionError,
     .bells = 2},
    {.name = "EveryDrive",
     .topDrive = 4,
     .changedDrives = "FEDC",
     .status = 3,
     .bootColumn = 23,
     .bootLine = kCError,
     .bells = 5},
    // C:'s shorter line lands over D:'s error line, whose "!" ends stay.
    {.name = "DThenEqualC",
     .topDrive = 2,
     .changedDrives = "D",
     .status = 3,
     .bootColumn = 23,
     .bootLine = "!BOOT SECTOR C:              OK \xFB!",
     .bells = 2},
    {.name = "DAndPartition",
     .topDrive = 4,
     .changedDrives = "D",
     .partitionChanged = true,
     .status = 4,
     .bootColumn = 23,
     .bootLine = "!BOOT SECTOR C:              OK \xFB!",
     .partitionLine = kPartitionError,
     .bells = 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, DriveWalk, testing::ValuesIn(kWalks), testsupport::CaseName());

// Each drive's line is written over the one before, so the F: line is on row
// 5 while E: is being captured.
TEST(CheckBootAndPartition, ShowsTheFDriveLineInItsColumns) {
  struct Case {
    std::string_view changedDrives;
    int status;
    int column;
    std::string_view line;
  };
  constexpr Case kCases[] = {
      {"", 0, 24, "BOOT SECTOR F:              OK \xFB"},
      {"F", 3, 23, "! ERROR BOOT SECTOR  F:  CHANGED !"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    CheckPc pc;
    host::settings.topDrive = 4;
    PrepareImages(pc, c.changedDrives, false);
    const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::CheckBootAndPartition(pc.pc()); });
    ASSERT_EQ(end.status, c.status);
    const std::vector<ScreenSnapshot> screens = pc.ScreensAtCommands();
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[0].RowText(5), Placed(1, ""));
    EXPECT_EQ(screens[1].RowText(5), Placed(c.column, c.line));
  }
}

// Started outside the home directory, a bare name and a homeDir path name
// different files: captures and fingerprints are read by bare name, while the
// script is written and deleted under homeDir, where the debugger, run in the
// start directory, does not find it. The captures left in the start directory
// by an earlier run are removed, not compared: nothing was captured now, so
// both objects are reported as changed.
TEST(CheckBootAndPartition, ReadsByBareNameAndWritesTheScriptUnderHomeDir) {
  CheckPc pc("C:\\START");
  const std::string sector = Pattern(512, 1);
  const std::string table = Pattern(1024, 2);
  for (const auto& [name, bytes] : {std::pair{"CBOOT.SEC", sector},
                                    {"CBOOT.CHK", sector},
                                    {"PART.SEC", table},
                                    {"PART.CHK", table}}) {
    pc.folder().WriteHostFile("C/START/" + std::string(name), bytes);
  }
  pc.WriteHome("CBOOT.CHK", Pattern(512, 3));
  pc.WriteHome("PART.CHK", Pattern(1024, 4));
  // What the debugger would capture if it were handed a script.
  pc.SetBootSector("2", Pattern(512, 5));

  const EndOfRun end = RunToEnd(pc, 4, [&] { checks::CheckBootAndPartition(pc.pc()); });

  EXPECT_EQ(end.screen.RowText(5), Placed(23, kCError));
  EXPECT_EQ(end.screen.RowText(6), Placed(23, kPartitionError));
  EXPECT_EQ(pc.folder().ReadHostFile("C/START/CBOOT.CHK"), sector);
  EXPECT_EQ(pc.folder().ReadHostFile("C/START/PART.CHK"), table);
  EXPECT_FALSE(pc.folder().HostFileExists("C/START/CBOOT.SEC"));
  EXPECT_FALSE(pc.folder().HostFileExists("C/START/PART.SEC"));
  for (std::string_view name : {"GETBOOT.SCR", "CBOOT.SEC", "PART.SEC"}) {
    EXPECT_FALSE(pc.HomeHas(name)) << name;
  }
  EXPECT_FALSE(pc.folder().HostFileExists("C/START/GETBOOT.SCR"));
}

// A capture an earlier run left that cannot be removed would be read in
// place of a fresh one: the run ends in the report instead.
TEST(CheckBootAndPartition, ACaptureThatCannotBeRemovedEndsTheRun) {
  for (std::string_view capture : {"CBOOT.SEC", "PART.SEC"}) {
    SCOPED_TRACE(capture);
    CheckPc pc;
    PrepareImages(pc, "", false);
    pc.WriteHome(capture, capture == "PART.SEC" ? Pattern(1024, 9) : Pattern(512, 1));
    ASSERT_EQ(::chmod(pc.folder().HostPath("C/GUARD/" + std::string(capture)).c_str(), 0444), 0);

    const EndOfRun end = RunToEnd(pc, 255, [&] { checks::CheckBootAndPartition(pc.pc()); });

    EXPECT_NE(end.standardOutput.find("Path/File access error"), std::string::npos)
        << end.standardOutput;
  }
}

// Lengths of the images, -1 for a file that is not there: what the imitated
// debugger and partition tool write now, what an earlier capture left in the
// home directory, and the fingerprints. All bytes come from one pattern, so
// images of the same length are equal. A row names what differs from a PC
// whose images were all captured now and equal their fingerprints.
struct ImageCase {
  const char* name;
  int bootCapture = 512;
  int oldBootCapture = -1;
  int bootFingerprint = 512;
  int partitionCapture = 1024;
  int oldPartitionCapture = -1;
  int partitionFingerprint = 1024;
  int status = 0;
};

std::ostream& operator<<(std::ostream& out, const ImageCase& c) {
  return out << c.name;
}

class Images : public testing::TestWithParam<ImageCase> {};

TEST_P(Images, PassOnlyWhenCapturedNowWithTheSameLengthAndBytesWithinTheirFirstPart) {
  const ImageCase& c = GetParam();
  CheckPc pc;
  const auto place = [&](int length, auto write) {
    if (length >= 0) {
      write(Pattern(static_cast<std::size_t>(length), 1));
    }
  };
  place(c.bootCapture, [&](const std::string& b) { pc.SetBootSector("2", b); });
  place(c.oldBootCapture, [&](const std::string& b) { pc.WriteHome("CBOOT.SEC", b); });
  place(c.bootFingerprint, [&](const std::string& b) { pc.WriteHome("CBOOT.CHK", b); });
  place(c.partitionCapture, [&](const std::string& b) { pc.SetPartition(b); });
  place(c.oldPartitionCapture, [&](const std::string& b) { pc.WriteHome("PART.SEC", b); });
  place(c.partitionFingerprint, [&](const std::string& b) { pc.WriteHome("PART.CHK", b); });

  const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::CheckBootAndPartition(pc.pc()); });

  ASSERT_EQ(end.status, c.status);
  // An earlier capture is gone, a capture that was not made now is not made
  // up, and one made now is removed once compared: none is left behind.
  EXPECT_FALSE(pc.HomeHas("CBOOT.SEC"));
  EXPECT_FALSE(pc.HomeHas("PART.SEC"));
  // A fingerprint that was missing is read as empty and left behind empty.
  if (c.bootFingerprint < 0) {
    EXPECT_TRUE(pc.HomeHas("CBOOT.CHK"));
    EXPECT_EQ(pc.ReadHome("CBOOT.CHK"), "");
  }
  if (c.partitionFingerprint < 0) {
    EXPECT_TRUE(pc.HomeHas("PART.CHK"));
    EXPECT_EQ(pc.ReadHome("PART.CHK"), "");
  }
}

constexpr ImageCase kImages[] = {
    {.name = "Equal"},
    {.name = "CaptureMissing", .bootCapture = -1, .status = 3},
    {.name = "EarlierCaptureIsNotCompared", .bootCapture = -1, .oldBootCapture = 512, .status = 3},
    {.name = "EmptyCaptureAgainstAFingerprint", .bootCapture = 0, .status = 3},
    {.name = "FingerprintMissing", .bootFingerprint = -1, .status = 3},
    // A boot sector that cannot be read never passes, even against an
    // empty fingerprint: the drive lies within topDrive.
    {.name = "BootCaptureAndFingerprintBothMissing",
     .bootCapture = -1,
     .bootFingerprint = -1,
     .status = 3},
    {.name = "EmptyBootCaptureAndEmptyFingerprint",
     .bootCapture = 0,
     .bootFingerprint = 0,
     .status = 3},
    {.name = "FingerprintShorter", .bootFingerprint = 511, .status = 3},
    // A capture shorter than a sector is no boot sector, whatever it equals.
    {.name = "ShortCaptureEqualToItsFingerprint",
     .bootCapture = 300,
     .bootFingerprint = 300,
     .status = 3},
    {.name = "FingerprintLongerThanASector", .bootFingerprint = 700},
    {.name = "PartitionCaptureShorter", .partitionCapture = 512, .status = 4},
    {.name = "PartitionBeyond1024Ignored", .partitionCapture = 1100},
    {.name = "PartitionFingerprintMissing", .partitionFingerprint = -1, .status = 4},
    {.name = "PartitionCaptureMissing", .partitionCapture = -1, .status = 4},
    {.name = "EarlierPartitionCaptureIsNotCompared",
     .partitionCapture = -1,
     .oldPartitionCapture = 1024,
     .status = 4},
    // A partition tool that left no capture read nothing: that never
    // passes, not even against an empty fingerprint.
    {.name = "PartitionNeverCapturedAgainstAnEmptyFingerprint",
     .partitionCapture = -1,
     .partitionFingerprint = 0,
     .status = 4},
    {.name = "PartitionNeverCapturedAndNoFingerprint",
     .partitionCapture = -1,
     .partitionFingerprint = -1,
     .status = 4},
    // An empty capture: the BIOS reports no hard disk. That PC has no
    // partition table to protect, and passes while its fingerprint is empty.
    {.name = "NoHardDiskAndAnEmptyFingerprint", .partitionCapture = 0, .partitionFingerprint = 0},
    {.name = "NoHardDiskAgainstAFingerprint", .partitionCapture = 0, .status = 4},
};

INSTANTIATE_TEST_SUITE_P(Cases, Images, testing::ValuesIn(kImages), testsupport::CaseName());

}  // namespace
}  // namespace checks_test
