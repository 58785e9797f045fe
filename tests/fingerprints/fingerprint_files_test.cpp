#include "fingerprints/fingerprint_files.h"

#include <gtest/gtest.h>

#include <string>

#include "host/settings_file.h"
#include "support/core_globals.h"

namespace fingerprints {
namespace {

TEST(DriveForCode, NamesTheFourHardDiskDrivesAndNothingElse) {
  struct Case {
    std::int16_t code;
    const char* driveDigit;  // nullptr: no drive
    const char* baseName;
  };
  constexpr Case kCases[] = {
      {4, "5", "FBOOT"}, {3, "4", "EBOOT"}, {2, "3", "DBOOT"}, {1, "2", "CBOOT"},
      {0, nullptr, ""},  {5, nullptr, ""},  {-1, nullptr, ""}, {-32768, nullptr, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    const DriveFiles* drive = DriveForCode(c.code);
    if (c.driveDigit == nullptr) {
      EXPECT_EQ(drive, nullptr);
      continue;
    }
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->code, c.code);
    EXPECT_EQ(drive->driveDigit, c.driveDigit);
    EXPECT_EQ(drive->baseName, c.baseName);
  }
}

TEST(HomePath, JoinsHomeDirAndNameWithOneBackslash) {
  host::settings.homeDir = "C:\\GUARD";
  EXPECT_EQ(HomePath("PART.CHK"), "C:\\GUARD\\PART.CHK");
  host::settings.homeDir = "D:";
  EXPECT_EQ(HomePath("FILECHK1.CHK"), "D:\\FILECHK1.CHK");
  testsupport::ResetCoreGlobals();
}

// Slot k holds the 32 bytes from offset 32 * (k - 1) of the first 160.
TEST(Slot, TakesItsEntrysBytesAndIgnoresAnythingAfterOffset159) {
  std::string file;
  for (int i = 0; i < 170; ++i) {
    file += static_cast<char>(i);
  }
  struct Case {
    std::size_t fileLength;
    int entry;
    std::size_t start;
    std::size_t length;
  };
  constexpr Case kCases[] = {
      {160, 1, 0, 32},  {160, 2, 32, 32}, {160, 5, 128, 32}, {170, 5, 128, 32},
      {100, 3, 64, 32}, {100, 4, 96, 4},  {100, 5, 0, 0},    {96, 4, 0, 0},
      {0, 1, 0, 0},     {160, 0, 0, 0},   {170, 6, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "file of " << c.fileLength << ", entry " << c.entry);
    const std::string_view slotFile = std::string_view(file).substr(0, c.fileLength);
    EXPECT_EQ(Slot(slotFile, c.entry), std::string_view(file).substr(c.start, c.length));
  }
}

// Entry slot k holds the 5 bytes from offset 5 * (k - 1) of the first 25.
TEST(EntrySlot, TakesItsEntrysBytesAndIgnoresAnythingAfterOffset24) {
  std::string file;
  for (int i = 0; i < 30; ++i) {
    file += static_cast<char>(i);
  }
  struct Case {
    std::size_t fileLength;
    int entry;
    std::size_t start;
    std::size_t length;
  };
  constexpr Case kCases[] = {
      {25, 1, 0, 5}, {25, 5, 20, 5}, {30, 5, 20, 5}, {22, 5, 20, 2},
      {20, 5, 0, 0}, {25, 0, 0, 0},  {30, 6, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "file of " << c.fileLength << ", entry " << c.entry);
    const std::string_view entryFile = std::string_view(file).substr(0, c.fileLength);
    EXPECT_EQ(EntrySlot(entryFile, c.entry), std::string_view(file).substr(c.start, c.length));
  }
}

TEST(HeadAndTailImage, AreTheFirstAndLast32BytesOrTheWholeShorterImage) {
  std::string image;
  for (int i = 0; i < 100; ++i) {
    image += static_cast<char>('A' + i % 50);
  }
  struct Case {
    std::size_t length;
    std::size_t headLength;
    std::size_t tailStart;
  };
  constexpr Case kCases[] = {{0, 0, 0}, {10, 10, 0}, {32, 32, 0}, {33, 32, 1}, {100, 32, 68}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    const std::string_view whole = std::string_view(image).substr(0, c.length);
    EXPECT_EQ(HeadImage(whole), whole.substr(0, c.headLength));
    EXPECT_EQ(TailImage(whole), whole.substr(c.tailStart));
  }
}

}  // namespace
}  // namespace fingerprints
