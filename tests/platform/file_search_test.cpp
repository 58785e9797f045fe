#include "platform/posix/file_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_pc.h"

namespace {

TEST(MatchesDosPattern, FollowsDosWildcards) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool matches;
  };
  constexpr Case kCases[] = {
      {"*.*", "COMMAND.COM", true},
      {"*.*", "README", true},
      {"*.*", "a long name.with.dots", true},
      {"*", "COMMAND.COM", true},
      {"*.COM", "command.com", true},
      {"*.COM", "COMMAND.EXE", false},
      {"*.COM", "COM", false},
      {"BAIT?.COM", "BAIT1.COM", true},
      {"BAIT?.COM", "BAIT12.COM", false},
      {"BAIT?.COM", "BAIT.COM", false},
      {"B*T.*", "BAIT.COM", true},
      {"README.*", "README", true},
      {"README.*", "README.TXT", true},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"FILE.CHK", "file.chk", true},
      {"FILE.CHK", "FILE.CHK2", false},
      {"?", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.name));
    EXPECT_EQ(platform::posix::MatchesDosPattern(c.pattern, c.name), c.matches);
  }
}

class FileSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteHostFile("C/GUARD/B.COM", "bb");
    folder_.WriteHostFile("C/GUARD/a.com", "a");
    folder_.WriteHostFile("C/GUARD/README", "");
    folder_.WriteHostFile("C/GUARD/.hidden", "");
    folder_.WriteHostFile("C/GUARD/RO.TXT", "12345");
    chmod(folder_.HostPath("C/GUARD/RO.TXT").c_str(), 0444);
    folder_.WriteHostFile("C/GUARD/SUB/INNER.COM", "");
    mkfifo(folder_.HostPath("C/GUARD/PIPE").c_str(), 0644);
    pc_ = folder_.Start("C:\\GUARD");
  }

  // The names one search finds, in order, and the code that ended it.
  std::vector<std::string> Search(std::string_view pattern, std::uint8_t attributes,
                                  platform::DosError* end = nullptr) {
    std::vector<std::string> names;
    platform::DosResult<platform::FoundFile> found = pc_->FindFirst(pattern, attributes);
    while (found.ok()) {
      names.push_back(found.value.name);
      found = pc_->FindNext();
    }
    if (end != nullptr) {
      *end = found.error;
    }
    return names;
  }

  testsupport::TempPc folder_;
  std::unique_ptr<platform::Services> pc_;
};

using Names = std::vector<std::string>;

TEST_F(FileSearchTest, AttributeZeroFindsOrdinaryAndReadOnlyFilesOnly) {
  platform::DosError end = 0;
  EXPECT_EQ(Search("*.*", 0, &end), (Names{"B.COM", "README", "RO.TXT", "a.com"}));
  EXPECT_EQ(end, platform::kNoMoreFiles);
  EXPECT_EQ(Search("C:\\GUARD\\", 0), (Names{"B.COM", "README", "RO.TXT", "a.com"}));
  EXPECT_EQ(Search("*.com", 0), (Names{"B.COM", "a.com"}));
  EXPECT_EQ(Search("..\\GUARD\\SUB\\*.COM", 0), (Names{"INNER.COM"}));
  EXPECT_EQ(Search("readme", 0), (Names{"README"}));
}

TEST_F(FileSearchTest, HiddenAndDirectoryEntriesOnlyWhenAskedFor) {
  EXPECT_EQ(Search("*.*", platform::kAttributeDirectory),
            (Names{"B.COM", "README", "RO.TXT", "SUB", "a.com"}));
  EXPECT_EQ(Search(".*", platform::kAttributeHidden), (Names{".hidden"}));
  EXPECT_EQ(Search("PIPE", 0), Names{});
  EXPECT_EQ(Search("PIPE", platform::kAttributeSystem), (Names{"PIPE"}));
}

TEST_F(FileSearchTest, FoundEntriesCarryAttributesAndSize) {
  platform::DosResult<platform::FoundFile> found = pc_->FindFirst("RO.TXT", 0);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.size, 5u);
  EXPECT_EQ(found.value.attributes, platform::kAttributeReadOnly | platform::kAttributeArchive);
  found = pc_->FindFirst("SUB", platform::kAttributeDirectory);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.attributes, platform::kAttributeDirectory);
}

TEST_F(FileSearchTest, FoundEntriesCarryTheModificationTimeAsDosDateAndTime) {
  // 5 March 2024 14:27:39 UTC: the odd second is lost in the two-second step.
  const struct timespec times[2] = {{1709648859, 0}, {1709648859, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder_.HostPath("C/GUARD/B.COM").c_str(), times, 0), 0);
  const platform::DosResult<platform::FoundFile> found = pc_->FindFirst("B.COM", 0);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.date, (44 << 9) | (3 << 5) | 5);
  EXPECT_EQ(found.value.time, (14 << 11) | (27 << 5) | 19);
}

// Seconds since 1970, UTC, as a directory entry's date and time; DOS dates
// run from 1980 to 2107.
TEST(DosDateTimeOf, PacksTheUtcTimeAndKeepsItWithinDosDates) {
  struct Case {
    const char* name;
    std::time_t seconds;
    std::uint16_t date;
    std::uint16_t time;
  };
  constexpr Case kCases[] = {
      {"FirstDosSecond", 315532800, (0 << 9) | (1 << 5) | 1, 0},
      {"BeforeDosDates", 0, (0 << 9) | (1 << 5) | 1, 0},
      {"LeapDay", 1709251199, (44 << 9) | (2 << 5) | 29, (23 << 11) | (59 << 5) | 29},
      {"EvenSecond", 1709648858, (44 << 9) | (3 << 5) | 5, (14 << 11) | (27 << 5) | 19},
      {"LastDosSecond", 4354819199, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {"AfterDosDates", 4354819200, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const platform::FileDateTime stamp = platform::posix::DosDateTimeOf(c.seconds);
    EXPECT_EQ(stamp.date, c.date);
    EXPECT_EQ(stamp.time, c.time);
  }
}

TEST_F(FileSearchTest, MissesSayWhatWasMissing) {
  struct Miss {
    std::string_view pattern;
    platform::DosError error;
  };
  constexpr Miss kMisses[] = {
      {"*.EXE", platform::kNoMoreFiles},          {"SUB", platform::kNoMoreFiles},
      {"C:\\NONE\\*.*", platform::kPathNotFound}, {"B.COM\\*.*", platform::kPathNotFound},
      {"E:*.*", platform::kInvalidDrive},
  };
  for (const Miss& miss : kMisses) {
    SCOPED_TRACE(miss.pattern);
    EXPECT_EQ(pc_->FindFirst(miss.pattern, 0).error, miss.error);
    EXPECT_EQ(pc_->ExtendedError(), miss.error);
    EXPECT_EQ(pc_->FindNext().error, platform::kNoMoreFiles);
  }
}

// A search over links: one to a file of the same drive, one to a private
// file of the host outside it, one to a folder outside it and one to nothing.
class FileSearchLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteHostFile("C/GUARD/B.COM", "bb");
    folder_.WriteHostFile("SECRET.COM", "twenty-four secret bytes");
    chmod(folder_.HostPath("SECRET.COM").c_str(), 0400);
    folder_.WriteHostFile("D/THERE.COM", "x");
    Link("B.COM", "C/GUARD/INLINK.COM");
    Link(folder_.HostPath("SECRET.COM"), "C/GUARD/OUT.COM");
    Link(folder_.HostPath("D"), "C/GUARD/OUTDIR");
    Link("NOTHING", "C/GUARD/DANGLE.COM");
    pc_ = folder_.Start("C:\\GUARD");
  }

  void Link(const std::string& target, std::string_view relative) {
    ASSERT_EQ(symlink(target.c_str(), folder_.HostPath(relative).c_str()), 0) << relative;
  }

  std::vector<std::string> Search(std::string_view pattern, std::uint8_t attributes) {
    std::vector<std::string> names;
    for (platform::DosResult<platform::FoundFile> found = pc_->FindFirst(pattern, attributes);
         found.ok(); found = pc_->FindNext()) {
      names.push_back(found.value.name);
    }
    return names;
  }

  testsupport::TempPc folder_;
  std::unique_ptr<platform::Services> pc_;
};

TEST_F(FileSearchLinkTest, ALinkLeadingOutIsNoEntry) {
  EXPECT_EQ(Search("*.*", 0), (Names{"B.COM", "INLINK.COM"}));
  constexpr std::uint8_t kEverything =
      platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeDirectory;
  EXPECT_EQ(Search("*.*", kEverything), (Names{"B.COM", "INLINK.COM"}));
  EXPECT_EQ(pc_->FindFirst("OUT.COM", kEverything).error, platform::kNoMoreFiles);
}

TEST_F(FileSearchLinkTest, ALinkInsideShowsItsTarget) {
  platform::DosResult<platform::FoundFile> found = pc_->FindFirst("INLINK.COM", 0);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.size, 2u);
  EXPECT_EQ(found.value.attributes, platform::kAttributeArchive);
}

TEST_F(FileSearchLinkTest, SearchingAFolderLinkLeadingOutIsAccessDenied) {
  EXPECT_EQ(pc_->FindFirst("OUTDIR\\*.*", 0).error, platform::kAccessDenied);
  EXPECT_EQ(pc_->ExtendedError(), platform::kAccessDenied);
  EXPECT_EQ(pc_->FindNext().error, platform::kNoMoreFiles);
}

}  // namespace
