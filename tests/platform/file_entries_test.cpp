#include "platform/posix/file_entries.h"
#include "platform/posix/file_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_pc.h"

namespace {

using platform::Access;
using platform::DosError;
using platform::FoundFile;

// 1991-06-01 12:34:56 UTC.
constexpr std::time_t kJune1991 = 675779696;

class FileEntriesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteHostFile("C/GUARD/BAIT1.COM", "bait one");
    folder_.WriteHostFile("C/GUARD/BAIT2.COM", "bait two");
    folder_.WriteHostFile("C/GUARD/.HIDDEN.COM", "hidden");
    folder_.WriteHostFile("C/GUARD/SUB/INNER.COM", "inner");
    folder_.WriteHostFile("OUTSIDE.COM", "outside the drive");
    folder_.WriteHostFile("D/OTHER.COM", "on D:");
    chmod(Host("OUTSIDE.COM").c_str(), 0644);
    symlink("BAIT2.COM", Host("C/GUARD/INSIDE.LNK").c_str());
    symlink((folder_.Root() + "/OUTSIDE.COM").c_str(), Host("C/GUARD/OUT.LNK").c_str());
    symlink(folder_.Root().c_str(), Host("C/GUARD/OUTDIR").c_str());
    pc_ = folder_.Start("C:\\GUARD");
  }

  std::string Host(std::string_view relative) const { return folder_.HostPath(relative); }
  mode_t ModeOf(std::string_view relative) const {
    struct stat status {};
    EXPECT_EQ(lstat(Host(relative).c_str(), &status), 0) << relative;
    return status.st_mode & 07777;
  }

  testsupport::TempPc folder_;
  std::unique_ptr<platform::Services> pc_;
};

struct AttributeCase {
  const char* path;
  std::uint8_t attributes;  // when error is 0
  DosError error;
};

TEST_F(FileEntriesTest, GetAttributesShowsWhatDosWouldAndStaysInTheDrive) {
  chmod(Host("C/GUARD/BAIT2.COM").c_str(), 0444);
  const AttributeCase cases[] = {
      {"BAIT1.COM", 0x20, 0},
      {"bait1.com", 0x20, 0},    // any case
      {"BAIT2.COM", 0x21, 0},    // no write permission: read-only
      {"INSIDE.LNK", 0x21, 0},   // a link inside shows its target
      {".HIDDEN.COM", 0x22, 0},  // a leading dot: hidden
      {"SUB", 0x10, 0},          // a directory
      {"C:\\GUARD\\SUB\\INNER.COM", 0x20, 0},
      {"MISSING.COM", 0, platform::kFileNotFound},
      {"NONE\\X.COM", 0, platform::kPathNotFound},
      {"OUT.LNK", 0, platform::kAccessDenied},  // a link out of the drive
      {"OUTDIR\\OUTSIDE.COM", 0, platform::kAccessDenied},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::DosResult<std::uint8_t> got = pc_->GetAttributes(c.path);
    EXPECT_EQ(got.error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(got.value, c.attributes);
    }
  }
}

struct SetAttributesCase {
  const char* name;
  const char* path;
  mode_t before;
  std::uint8_t attributes;
  DosError error;
  const char* changed;  // the host file whose mode may change
  mode_t after;
};

std::ostream& operator<<(std::ostream& out, const SetAttributesCase& c) {
  return out << c.name;
}

class SetAttributes : public FileEntriesTest,
                      public testing::WithParamInterface<SetAttributesCase> {};

// Read-only is the owner's write permission, and the rest of the mode stays;
// what the host keeps in the name or the kind of entry cannot be set, and
// nothing outside the drive is ever changed.
TEST_P(SetAttributes, MapsReadOnlyOntoTheModeAndRefusesTheRest) {
  const SetAttributesCase& c = GetParam();
  chmod(Host("C/GUARD/BAIT1.COM").c_str(), c.before);
  chmod(Host("OUTSIDE.COM").c_str(), c.before);

  EXPECT_EQ(pc_->SetAttributes(c.path, c.attributes), c.error);

  EXPECT_EQ(ModeOf(c.changed), c.after);
  if (std::string_view(c.changed) != "OUTSIDE.COM") {
    EXPECT_EQ(ModeOf("OUTSIDE.COM"), c.before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SetAttributes,
    testing::Values(SetAttributesCase{"TheSameValueKeepsTheMode", "BAIT1.COM", 0754, 0x20, 0,
                                      "C/GUARD/BAIT1.COM", 0754},
                    SetAttributesCase{"ReadOnlyOfAReadOnlyFileKeepsTheMode", "BAIT1.COM", 0550,
                                      0x21, 0, "C/GUARD/BAIT1.COM", 0550},
                    SetAttributesCase{"ReadOnlyTakesEveryWriteBit", "BAIT1.COM", 0666, 0x21, 0,
                                      "C/GUARD/BAIT1.COM", 0444},
                    SetAttributesCase{"ReadOnlyOfAFileOnlyOthersMayWriteKeepsTheMode", "BAIT1.COM",
                                      0466, 0x21, 0, "C/GUARD/BAIT1.COM", 0466},
                    SetAttributesCase{"WritableGivesTheOwnerWrite", "BAIT1.COM", 0444, 0x20, 0,
                                      "C/GUARD/BAIT1.COM", 0644},
                    SetAttributesCase{"NoArchiveBitIsNoChange", "BAIT1.COM", 0640, 0x00, 0,
                                      "C/GUARD/BAIT1.COM", 0640},
                    SetAttributesCase{"HiddenCannotBeSet", "BAIT1.COM", 0644, 0x22,
                                      platform::kAccessDenied, "C/GUARD/BAIT1.COM", 0644},
                    SetAttributesCase{"SystemCannotBeSet", "BAIT1.COM", 0644, 0x24,
                                      platform::kAccessDenied, "C/GUARD/BAIT1.COM", 0644},
                    SetAttributesCase{"TheDirectoryBitIsRefused", "BAIT1.COM", 0644, 0x30,
                                      platform::kAccessDenied, "C/GUARD/BAIT1.COM", 0644},
                    SetAttributesCase{"ALinkInsideSetsItsTarget", "INSIDE.LNK", 0644, 0x21, 0,
                                      "C/GUARD/BAIT2.COM", 0444},
                    SetAttributesCase{"ALinkOutOfTheDriveIsRefused", "OUT.LNK", 0644, 0x21,
                                      platform::kAccessDenied, "OUTSIDE.COM", 0644},
                    SetAttributesCase{"AFolderLinkOutOfTheDriveIsRefused", "OUTDIR\\OUTSIDE.COM",
                                      0644, 0x21, platform::kAccessDenied, "OUTSIDE.COM", 0644},
                    SetAttributesCase{"AMissingFile", "MISSING.COM", 0644, 0x20,
                                      platform::kFileNotFound, "C/GUARD/BAIT1.COM", 0644}),
    [](const testing::TestParamInfo<SetAttributesCase>& info) { return info.param.name; });

TEST_F(FileEntriesTest, RenameMovesTheEntryToANewUpperCaseName) {
  ASSERT_EQ(pc_->Rename("bait1.com", "C:\\GUARD\\SUB\\moved.exe"), platform::kNoError);
  EXPECT_FALSE(folder_.HostFileExists("C/GUARD/BAIT1.COM"));
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/SUB/MOVED.EXE"), "bait one");
}

TEST_F(FileEntriesTest, RenameOfALinkRenamesTheLinkAndLeavesWhereItLeads) {
  ASSERT_EQ(pc_->Rename("OUT.LNK", "GONE.LNK"), platform::kNoError);
  EXPECT_EQ(folder_.ReadHostFile("OUTSIDE.COM"), "outside the drive");
  char target[4096] = {};
  ASSERT_GT(readlink(Host("C/GUARD/GONE.LNK").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), folder_.Root() + "/OUTSIDE.COM");
}

TEST_F(FileEntriesTest, RenameRefusalsLeaveEveryEntryAsItWas) {
  mkdir(Host("C/GUARD/FOLDER").c_str(), 0755);
  struct Refusal {
    const char* from;
    const char* to;
    DosError error;
  };
  const Refusal refusals[] = {
      {"BAIT1.COM", "bait2.com", platform::kAccessDenied},  // the new name is taken
      {"BAIT1.COM", "INSIDE.LNK", platform::kAccessDenied},
      {"MISSING.COM", "NEW.COM", platform::kFileNotFound},
      {"BAIT1.COM", "NONE\\NEW.COM", platform::kPathNotFound},
      {"BAIT1.COM", "D:\\NEW.COM", platform::kNotSameDevice},
      {"FOLDER", "NEWDIR", platform::kAccessDenied},              // only files
      {"BAIT1.COM", "OUTDIR\\NEW.COM", platform::kAccessDenied},  // out of the drive
      {"BAIT1.COM", "E:\\NEW.COM", platform::kInvalidDrive},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(std::string(refusal.from) + " to " + refusal.to);
    EXPECT_EQ(pc_->Rename(refusal.from, refusal.to), refusal.error);
  }
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/BAIT1.COM"), "bait one");
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/BAIT2.COM"), "bait two");
  EXPECT_FALSE(folder_.HostFileExists("NEW.COM"));
  EXPECT_FALSE(folder_.HostFileExists("D/NEW.COM"));
  EXPECT_FALSE(folder_.HostFileExists("C/GUARD/NEWDIR"));
}

class LocalTimeUtc {
 public:
  LocalTimeUtc() {
    const char* zone = std::getenv("TZ");
    saved_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  ~LocalTimeUtc() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

struct DateTimeCase {
  const char* what;
  std::time_t time;
  std::uint16_t dosTime;
  std::uint16_t dosDate;
};

TEST(DosDateTimeOf, PacksTheHostTimeIntoTheDosWords) {
  const LocalTimeUtc utc;
  const DateTimeCase cases[] = {
      // 12:34:56 is 12 << 11 | 34 << 5 | 28; 1991-06-01 is 11 << 9 | 6 << 5 | 1.
      {"a time of 1991", kJune1991, 0x645C, 0x16C1},
      {"an odd second rounds down", kJune1991 + 1, 0x645C, 0x16C1},
      {"the first time DOS keeps", 315532800, 0x0000, 0x0021},
      {"before 1980", 0, 0x0000, 0x0021},
      // 2107-12-31 23:59:58.
      {"the last time DOS keeps", 4354819198, 0xBF7D, 0xFF9F},
      {"after 2107", 4354819200 + 86400 * 400, 0xBF7D, 0xFF9F},
  };
  for (const DateTimeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::FileDateTime words = platform::posix::DosDateTimeOf(c.time);
    EXPECT_EQ(words.time, c.dosTime);
    EXPECT_EQ(words.date, c.dosDate);
  }
}

TEST_F(FileEntriesTest, GetDateTimeGivesTheOpenFilesLastChange) {
  const LocalTimeUtc utc;
  const struct timespec times[2] = {{kJune1991, 0}, {kJune1991, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("C/GUARD/BAIT1.COM").c_str(), times, 0), 0);
  const platform::DosResult<platform::Handle> opened = pc_->Open("BAIT1.COM", Access::kRead);
  ASSERT_TRUE(opened.ok());

  const platform::DosResult<platform::FileDateTime> got = pc_->GetDateTime(opened.value);

  EXPECT_EQ(got.error, platform::kNoError);
  EXPECT_EQ(got.value.time, 0x645C);
  EXPECT_EQ(got.value.date, 0x16C1);
  EXPECT_EQ(pc_->Close(opened.value), platform::kNoError);
  EXPECT_EQ(pc_->GetDateTime(opened.value).error, platform::kInvalidHandle);
}

std::vector<std::string> FcbNames(platform::Services& pc, std::string_view name) {
  std::vector<std::string> names;
  platform::DosResult<FoundFile> found = pc.FcbFindFirst(name);
  while (found.ok()) {
    names.push_back(found.value.name);
    found = pc.FcbFindNext();
  }
  EXPECT_EQ(found.error, platform::kNoMoreFiles) << name;
  return names;
}

TEST_F(FileEntriesTest, FcbSearchFindsOrdinaryFilesInTheCurrentDirectoryOfTheDrive) {
  struct Case {
    const char* name;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"C:BAIT1.COM", {"BAIT1.COM"}},
      {"bait1.com", {"BAIT1.COM"}},
      {"C:BAIT?.COM", {"BAIT1.COM", "BAIT2.COM"}},
      {"C:INNER.COM", {}},     // only the current directory
      {".HIDDEN.COM", {}},     // ordinary files only
      {"SUB", {}},             // no directory
      {"SUB\\INNER.COM", {}},  // a control block holds no directory
      {"D:OTHER.COM", {"OTHER.COM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FcbNames(*pc_, c.name), c.found);
  }
}

TEST_F(FileEntriesTest, FcbSearchIsKeptApartFromTheDirectorySearch) {
  ASSERT_EQ(pc_->FindFirst("C:\\GUARD\\BAIT?.COM", 0).value.name, "BAIT1.COM");
  ASSERT_EQ(pc_->FcbFindFirst("C:*.COM").value.name, "BAIT1.COM");
  EXPECT_EQ(pc_->FindNext().value.name, "BAIT2.COM");
  EXPECT_EQ(pc_->FindNext().error, platform::kNoMoreFiles);
  EXPECT_EQ(pc_->FcbFindNext().value.name, "BAIT2.COM");
}

TEST_F(FileEntriesTest, ExtendedOpenOpensAnExistingFileAsOpenDoes) {
  const platform::DosResult<platform::Handle> opened =
      pc_->ExtendedOpen("BAIT1.COM", Access::kRead);
  ASSERT_TRUE(opened.ok());
  char bytes[16] = {};
  EXPECT_EQ(pc_->Read(opened.value, bytes, sizeof bytes).value, 8);
  EXPECT_EQ(std::string(bytes, 8), "bait one");
  EXPECT_EQ(pc_->Close(opened.value), platform::kNoError);
  EXPECT_EQ(pc_->ExtendedOpen("MISSING.COM", Access::kRead).error, platform::kFileNotFound);
  EXPECT_EQ(pc_->ExtendedOpen("OUT.LNK", Access::kRead).error, platform::kAccessDenied);
  EXPECT_FALSE(folder_.HostFileExists("C/GUARD/MISSING.COM"));
}

}  // namespace
