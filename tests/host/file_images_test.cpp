#include "host/file_images.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "file_operations_pc.h"
#include "host/error_report.h"

namespace host {
namespace {

using testsupport::FaultyServices;
using Call = FaultyServices::Call;

constexpr std::size_t kBlock = kImageBlockBytes;

// Copies are read a block at a time, however long the file: each read
// asks for a whole block, and the last one, finding the end, gets nothing.
TEST_F(FileOperationsTest, CopyWholeFileCopiesEveryBlockAndMakesTheTargetAnew) {
  struct Case {
    const char* name;
    std::size_t length;
    std::size_t reads;
  };
  constexpr Case kCases[] = {{"Empty", 0, 1},
                             {"UnderABlock", 100, 2},
                             {"ExactlyTwoBlocks", 2 * kBlock, 3},
                             {"LastBlockShort", 3 * kBlock + 1, 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pc_.WriteHostFile("C/SOURCE.BIN", Pattern(c.length));
    pc_.WriteHostFile("C/TARGET.BIN", std::string(4 * kBlock, 'X'));
    FaultyServices services(*inner_);

    CopyWholeFile(services, "SOURCE.BIN", "TARGET.BIN");

    EXPECT_EQ(pc_.ReadHostFile("C/TARGET.BIN"), Pattern(c.length));
    EXPECT_EQ(services.ReadRequests(),
              std::vector<std::uint16_t>(c.reads, static_cast<std::uint16_t>(kBlock)));
    EXPECT_EQ(services.OpenHandles(), 0u);
  }
}

TEST_F(FileOperationsTest, CopyWholeFileOfAMissingSourceLeavesBothEmpty) {
  CopyWholeFile(services_, "NEW.COM", "NEW.IMG");
  EXPECT_TRUE(pc_.HostFileExists("C/NEW.COM"));
  EXPECT_EQ(pc_.ReadHostFile("C/NEW.COM"), "");
  EXPECT_TRUE(pc_.HostFileExists("C/NEW.IMG"));
  EXPECT_EQ(pc_.ReadHostFile("C/NEW.IMG"), "");
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

// The second file is changed, grown or cut against a first of three blocks
// and a little more.
TEST_F(FileOperationsTest, SameWholeFilesFindsAnyDifferenceInBytesOrLength) {
  const std::size_t length = 3 * kBlock + 10;
  struct Case {
    const char* name;
    std::size_t changedByte;  // length: none
    std::size_t secondLength;
    bool same;
  };
  const Case kCases[] = {{"Same", length, length, true},
                         {"FirstByte", 0, length, false},
                         {"LastOfABlock", kBlock - 1, length, false},
                         {"FirstOfTheNextBlock", kBlock, length, false},
                         {"LastByte", length - 1, length, false},
                         {"OneByteShorter", length, length - 1, false},
                         {"ShorterByAWholeBlock", length, length - kBlock, false},
                         {"OneByteLonger", length, length + 1, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string second = Pattern(length + 1).substr(0, c.secondLength);
    if (c.changedByte < length) {
      second[c.changedByte] ^= 0x01;
    }
    pc_.WriteHostFile("C/FIRST.BIN", Pattern(length));
    pc_.WriteHostFile("C/SECOND.BIN", second);

    EXPECT_EQ(SameWholeFiles(services_, "FIRST.BIN", "SECOND.BIN"), c.same);
    EXPECT_EQ(services_.OpenHandles(), 0u);
  }
}

TEST_F(FileOperationsTest, SameWholeFilesTakesAMissingFileAsEmptyAndLeavesIt) {
  pc_.WriteHostFile("C/FIRST.BIN", "x");
  EXPECT_FALSE(SameWholeFiles(services_, "FIRST.BIN", "GONE.IMG"));
  EXPECT_TRUE(pc_.HostFileExists("C/GONE.IMG"));
  EXPECT_TRUE(SameWholeFiles(services_, "EMPTY.COM", "GONE.IMG"));
  EXPECT_EQ(pc_.ReadHostFile("C/EMPTY.COM"), "");
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

// The attribute byte, then the DOS time and date, low byte first.
TEST_F(FileOperationsTest, DirectoryEntryGivesAttributesTimeAndDate) {
  struct Case {
    const char* name;
    const char* file;
    mode_t mode;
    std::string_view entry;
  };
  // 5 March 2024 14:27:38 UTC, and a second later: the same two-second step.
  const Case kCases[] = {{"Ordinary", "C/BAIT.COM", 0644, {"\x20\x73\x73\x65\x58", 5}},
                         {"ReadOnly", "C/BAIT.COM", 0444, {"\x21\x73\x73\x65\x58", 5}},
                         {"Hidden", "C/.BAIT", 0644, {"\x22\x73\x73\x65\x58", 5}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pc_.WriteHostFile(c.file, "bait");
    ASSERT_EQ(chmod(pc_.HostPath(c.file).c_str(), c.mode), 0);
    const struct timespec times[2] = {{1709648859, 0}, {1709648859, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, pc_.HostPath(c.file).c_str(), times, 0), 0);

    EXPECT_EQ(DirectoryEntry(services_, std::string_view(c.file).substr(2)), c.entry);
    ASSERT_EQ(chmod(pc_.HostPath(c.file).c_str(), 0644), 0);
  }
}

TEST_F(FileOperationsTest, DirectoryEntryOfNoFileIsEmptyAndCreatesNothing) {
  EXPECT_EQ(DirectoryEntry(services_, "NONE.COM"), "");
  EXPECT_EQ(DirectoryEntry(services_, "NOWHERE\\NONE.COM"), "");
  EXPECT_FALSE(pc_.HostFileExists("C/NONE.COM"));
}

TEST_F(FileOperationsTest, DirectoryEntryRefusesAWildcard) {
  EXPECT_EXIT(static_cast<void>(DirectoryEntry(services_, "BAIT?.COM")),
              testing::ExitedWithCode(255), Report("Bad file name"));
}

// A fault in the middle of a copy or a comparison: the report, and both
// files closed.
struct ImageFault {
  const char* name;
  bool copying;
  Call call;
  int after;  // calls of that kind that succeed first
  platform::DosError error;
  const char* message;
};

const ImageFault kImageFaults[] = {
    {"ReadingTheSecondBlock", false, Call::kRead, 2, platform::kCrcError, "Disk-media error"},
    {"ReadingTheStoredBlock", false, Call::kRead, 1, platform::kDriveNotReady, "Disk not ready"},
    {"ReadingTheSource", true, Call::kRead, 1, platform::kReadFault, "Device I/O error"},
    {"WritingTheCopy", true, Call::kWrite, 1, platform::kWriteFault, "Device I/O error"},
    {"MakingTheCopy", true, Call::kCreate, 0, platform::kWriteProtected, "Permission denied"},
    {"WritingOnAFullDisk", true, Call::kWrite, -1, platform::kNoError, "Disk full"},
};

TEST_F(FileOperationsTest, AFaultInAWholeFileReportsAndClosesBothFiles) {
  pc_.WriteHostFile("C/FIRST.BIN", Pattern(3 * kBlock));
  pc_.WriteHostFile("C/SECOND.BIN", Pattern(3 * kBlock));
  for (const ImageFault& c : kImageFaults) {
    SCOPED_TRACE(c.name);
    FaultyServices services(*inner_);
    if (c.after < 0) {
      services.InjectShortWrite(1);
    } else {
      services.Inject(c.call, c.error, 0, c.after);
    }
    EXPECT_EXIT(c.copying ? CopyWholeFile(services, "FIRST.BIN", "COPY.BIN")
                          : static_cast<void>(SameWholeFiles(services, "FIRST.BIN", "SECOND.BIN")),
                testing::ExitedWithCode(255), Report(c.message));
  }
}

}  // namespace
}  // namespace host
