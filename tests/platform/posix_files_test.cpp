#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/dos_error_codes.h"
#include "support/temp_pc.h"

namespace {

using platform::Access;
using platform::SeekOrigin;

class PosixFilesTest : public testing::Test {
 protected:
  void SetUp() override { pc_ = folder_.Start("C:\\GUARD"); }

  void MakeReadOnly(std::string_view relative) {
    folder_.WriteHostFile(relative, "old");
    chmod(folder_.HostPath(relative).c_str(), 0444);
  }

  testsupport::TempPc folder_;
  std::unique_ptr<platform::Services> pc_;
};

TEST_F(PosixFilesTest, CreateWritesANewUpperCaseFileThatReadsBack) {
  platform::DosResult<platform::Handle> created = pc_->Create("c:\\guard\\new.chk");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(pc_->Write(created.value, "abcdef", 6).value, 6);
  EXPECT_EQ(pc_->Seek(created.value, 2, SeekOrigin::kStart).value, 2u);
  char bytes[8] = {};
  EXPECT_EQ(pc_->Read(created.value, bytes, 8).value, 4);
  EXPECT_EQ(std::string(bytes, 4), "cdef");
  EXPECT_EQ(pc_->Close(created.value), 0);
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/NEW.CHK"), "abcdef");
}

TEST_F(PosixFilesTest, CreateCutsAnExistingFileUnderItsOwnName) {
  folder_.WriteHostFile("C/GUARD/Old.chk", "long old contents");
  platform::DosResult<platform::Handle> created = pc_->Create("OLD.CHK");
  ASSERT_TRUE(created.ok());
  ASSERT_EQ(pc_->Write(created.value, "new", 3).value, 3);
  EXPECT_EQ(pc_->Close(created.value), platform::kNoError);
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/Old.chk"), "new");
  EXPECT_FALSE(folder_.HostFileExists("C/GUARD/OLD.CHK"));
}

TEST_F(PosixFilesTest, OpenForWritingKeepsLengthAndUnwrittenBytes) {
  folder_.WriteHostFile("C/GUARD/F.CHK", "0123456789");
  platform::DosResult<platform::Handle> opened = pc_->Open("F.CHK", Access::kWrite);
  ASSERT_TRUE(opened.ok());
  ASSERT_EQ(pc_->Seek(opened.value, 3, SeekOrigin::kStart).value, 3u);
  EXPECT_EQ(pc_->Write(opened.value, "ab", 2).value, 2);
  EXPECT_EQ(pc_->Seek(opened.value, 0, SeekOrigin::kEnd).value, 10u);
  char byte;
  EXPECT_EQ(pc_->Read(opened.value, &byte, 1).error, platform::kAccessDenied);
  EXPECT_EQ(pc_->Close(opened.value), platform::kNoError);
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/F.CHK"), "012ab56789");
}

TEST_F(PosixFilesTest, WriteOfNoBytesSetsTheLengthToThePosition) {
  folder_.WriteHostFile("C/GUARD/F.CHK", "0123456789");
  platform::Handle handle = pc_->Open("F.CHK", Access::kWrite).value;
  ASSERT_EQ(pc_->Seek(handle, 4, SeekOrigin::kStart).value, 4u);
  EXPECT_TRUE(pc_->Write(handle, "", 0).ok());
  EXPECT_EQ(pc_->Close(handle), platform::kNoError);
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/F.CHK"), "0123");
}

TEST_F(PosixFilesTest, RefusalsCarryDosCodesAndTheExtendedError) {
  folder_.WriteHostFile("C/GUARD/SUB/X", "");
  MakeReadOnly("C/GUARD/RO.CHK");
  mkfifo(folder_.HostPath("C/GUARD/PIPE").c_str(), 0644);
  struct Refusal {
    const char* what;
    platform::DosError error;
    platform::DosError expected;
  };
  const Refusal refusals[] = {
      {"open missing", pc_->Open("MISSING.CHK", Access::kRead).error, 2},
      {"open in missing folder", pc_->Open("C:\\NONE\\X.CHK", Access::kRead).error, 3},
      {"open on a drive the PC lacks", pc_->Open("E:\\X.CHK", Access::kRead).error, 15},
      {"open a folder", pc_->Open("SUB", Access::kRead).error, 5},
      {"open the root", pc_->Open("C:\\", Access::kRead).error, 5},
      {"open read-only for writing", pc_->Open("RO.CHK", Access::kWrite).error, 5},
      {"create over read-only", pc_->Create("RO.CHK").error, 5},
      {"create over a folder", pc_->Create("SUB").error, 5},
      {"create in missing folder", pc_->Create("C:\\NONE\\X.CHK").error, 3},
      {"delete read-only", pc_->Delete("RO.CHK"), 5},
      {"delete a folder", pc_->Delete("SUB"), 5},
      {"delete a pipe", pc_->Delete("PIPE"), 5},
      {"open a pipe", pc_->Open("PIPE", Access::kRead).error, 5},
      {"open a pipe for writing", pc_->Open("PIPE", Access::kWrite).error, 5},
      {"delete missing", pc_->Delete("MISSING.CHK"), 2},
      {"read a bad handle", pc_->Read(99, nullptr, 1).error, 6},
      {"close a bad handle", pc_->Close(4), 6},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    EXPECT_EQ(refusal.error, refusal.expected);
  }
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/RO.CHK"), "old");
  EXPECT_TRUE(folder_.HostFileExists("C/GUARD/PIPE"));
}

// Every descriptor taken (as under a low "ulimit -n"): each call that needs
// one refuses with "too many open files", whatever it was doing when none
// was left, and not with the refusal of a missing name.
TEST_F(PosixFilesTest, NoDescriptorLeftIsTooManyOpenFiles) {
  folder_.WriteHostFile("C/GUARD/F.CHK", "x");
  folder_.WriteHostFile("C/GUARD/Mixed.Chk", "x");
  folder_.WriteHostFile("C/GUARD/SUB/X.CHK", "x");
  folder_.WriteHostFile("C/DOS/COMMAND.COM", "x");
  struct Call {
    const char* what;
    platform::DosError (*call)(platform::Services& pc);
  };
  constexpr Call kCalls[] = {
      {"open in the current directory",
       [](platform::Services& pc) { return pc.Open("F.CHK", Access::kRead).error; }},
      {"open a name in another case",
       [](platform::Services& pc) { return pc.Open("MIXED.CHK", Access::kRead).error; }},
      {"open through a folder",
       [](platform::Services& pc) {
         return pc.Open("C:\\GUARD\\SUB\\X.CHK", Access::kRead).error;
       }},
      {"create", [](platform::Services& pc) { return pc.Create("NEW.CHK").error; }},
      {"find", [](platform::Services& pc) { return pc.FindFirst("*.CHK", 0).error; }},
      {"change directory", [](platform::Services& pc) { return pc.SetCurrentDirectory("SUB"); }},
      {"hold the PC", [](platform::Services& pc) { return pc.HoldPc(); }},
      {"run a program",
       [](platform::Services& pc) { return pc.Execute("C:\\DOS\\COMMAND.COM", "").error; }},
  };
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  for (const Call& c : kCalls) {
    SCOPED_TRACE(c.what);
    // The sanitizers check a call's dynamic type through a pipe the first
    // time they meet it; met once here, it needs no descriptor below.
    static_cast<void>(pc_->ExtendedError());
    // Every descriptor below a lowered limit is taken, then the call made.
    std::vector<int> fillers;
    rlimit lowered = before;
    lowered.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int filler; (filler = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
      fillers.push_back(filler);
    }
    const platform::DosError error = c.call(*pc_);
    const platform::DosError extended = pc_->ExtendedError();
    for (int filler : fillers) {
      close(filler);
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(error, platform::kTooManyOpenFiles);
    EXPECT_EQ(extended, platform::kTooManyOpenFiles);
  }
}

TEST_F(PosixFilesTest, ExtendedErrorNamesTheLastFailure) {
  folder_.WriteHostFile("C/GUARD/SUB/X", "");
  // The failing opens are looked at through ExtendedError alone.
  static_cast<void>(pc_->Open("SUB", Access::kRead));
  EXPECT_EQ(pc_->ExtendedError(), platform::kAccessDenied);
  platform::Handle handle = pc_->Create("NEW.CHK").value;
  EXPECT_EQ(pc_->Close(handle), platform::kNoError);
  EXPECT_EQ(pc_->ExtendedError(), platform::kAccessDenied);
  static_cast<void>(pc_->Open("MISSING.CHK", Access::kRead));
  EXPECT_EQ(pc_->ExtendedError(), platform::kFileNotFound);
}

TEST_F(PosixFilesTest, ReadOnlyFileStillOpensForReading) {
  MakeReadOnly("C/GUARD/RO.CHK");
  platform::DosResult<platform::Handle> opened = pc_->Open("RO.CHK", Access::kRead);
  ASSERT_TRUE(opened.ok());
  char bytes[8];
  EXPECT_EQ(pc_->Read(opened.value, bytes, 8).value, 3);
  EXPECT_EQ(pc_->Read(opened.value, bytes, 8).value, 0);
  EXPECT_EQ(pc_->Write(opened.value, "x", 1).error, platform::kAccessDenied);
  EXPECT_EQ(pc_->Close(opened.value), platform::kNoError);
}

TEST_F(PosixFilesTest, HandlesRunOutAfterFifteenAndComeBackWhenClosed) {
  folder_.WriteHostFile("C/GUARD/F.CHK", "x");
  std::vector<platform::Handle> handles;
  for (int i = 0; i < platform::posix::kFileHandleCount; ++i) {
    platform::DosResult<platform::Handle> opened = pc_->Open("F.CHK", Access::kRead);
    ASSERT_TRUE(opened.ok()) << i;
    EXPECT_GE(opened.value, platform::posix::kFirstFileHandle);
    handles.push_back(opened.value);
  }
  EXPECT_EQ(pc_->Open("F.CHK", Access::kRead).error, platform::kTooManyOpenFiles);
  EXPECT_EQ(pc_->Close(handles[3]), 0);
  EXPECT_EQ(pc_->Open("F.CHK", Access::kRead).value, handles[3]);
  EXPECT_EQ(pc_->Close(handles[3]), 0);
  EXPECT_EQ(pc_->Close(handles[3]), platform::kInvalidHandle);
}

TEST_F(PosixFilesTest, SeekBeforeTheStartIsRefused) {
  folder_.WriteHostFile("C/GUARD/F.CHK", "0123456789");
  platform::Handle handle = pc_->Open("F.CHK", Access::kRead).value;
  EXPECT_EQ(pc_->Seek(handle, -3, SeekOrigin::kEnd).value, 7u);
  EXPECT_EQ(pc_->Seek(handle, 1, SeekOrigin::kCurrent).value, 8u);
  EXPECT_EQ(pc_->Seek(handle, -20, SeekOrigin::kCurrent).error, platform::kSeekError);
  EXPECT_EQ(pc_->Close(handle), platform::kNoError);
}

TEST_F(PosixFilesTest, DeleteRemovesTheFileWhateverItsCase) {
  folder_.WriteHostFile("C/GUARD/Gone.chk", "x");
  EXPECT_EQ(pc_->Delete("C:\\GUARD\\GONE.CHK"), 0);
  EXPECT_FALSE(folder_.HostFileExists("C/GUARD/Gone.chk"));
}

// Links in drive C:: one to a file of the same drive, and others leading out
// of it to a private file of the PC folder, which no operation may reach.
class PosixFilesLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteHostFile("C/GUARD/IN.CHK", "inside");
    folder_.WriteHostFile("SECRET", "secret");
    chmod(folder_.HostPath("SECRET").c_str(), 0600);
    Link("IN.CHK", "C/GUARD/INLINK.CHK");
    Link(folder_.HostPath("SECRET"), "C/GUARD/OUT.CHK");
    Link("../../SECRET", "C/GUARD/OUTREL.CHK");
    Link(folder_.HostPath("NEWSECRET"), "C/GUARD/DANGLE.CHK");
    Link(folder_.Root(), "C/GUARD/UP");
    pc_ = folder_.Start("C:\\GUARD");
  }

  void Link(const std::string& target, std::string_view relative) {
    ASSERT_EQ(symlink(target.c_str(), folder_.HostPath(relative).c_str()), 0) << relative;
  }

  void ExpectSecretUntouched() {
    EXPECT_EQ(folder_.ReadHostFile("SECRET"), "secret");
    struct stat status;
    ASSERT_EQ(stat(folder_.HostPath("SECRET").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_FALSE(folder_.HostFileExists("NEWSECRET"));
    EXPECT_FALSE(folder_.HostFileExists("NEW.CHK"));
  }

  testsupport::TempPc folder_;
  std::unique_ptr<platform::Services> pc_;
};

TEST_F(PosixFilesLinkTest, ALinkLeadingOutOfTheDriveIsAccessDenied) {
  struct Refusal {
    const char* what;
    platform::DosError error;
  };
  const Refusal refusals[] = {
      {"open for reading", pc_->Open("OUT.CHK", Access::kRead).error},
      {"open for writing", pc_->Open("OUT.CHK", Access::kWrite).error},
      {"open a relative link", pc_->Open("OUTREL.CHK", Access::kRead).error},
      {"create over it", pc_->Create("OUT.CHK").error},
      {"create through a link to nothing", pc_->Create("DANGLE.CHK").error},
      {"open through a folder link", pc_->Open("UP\\SECRET", Access::kRead).error},
      {"create in a folder link", pc_->Create("UP\\NEW.CHK").error},
      {"delete through a folder link", pc_->Delete("UP\\SECRET")},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    EXPECT_EQ(refusal.error, platform::kAccessDenied);
  }
  EXPECT_EQ(pc_->ExtendedError(), platform::kAccessDenied);
  ExpectSecretUntouched();
}

TEST_F(PosixFilesLinkTest, ALinkInsideTheDriveReadsAndWritesItsTarget) {
  platform::DosResult<platform::Handle> opened = pc_->Open("INLINK.CHK", Access::kRead);
  ASSERT_TRUE(opened.ok()) << opened.error;
  char bytes[8];
  EXPECT_EQ(pc_->Read(opened.value, bytes, 8).value, 6);
  EXPECT_EQ(std::string(bytes, 6), "inside");
  EXPECT_EQ(pc_->Close(opened.value), platform::kNoError);

  platform::DosResult<platform::Handle> created = pc_->Create("INLINK.CHK");
  ASSERT_TRUE(created.ok()) << created.error;
  ASSERT_EQ(pc_->Write(created.value, "new", 3).value, 3);
  EXPECT_EQ(pc_->Close(created.value), platform::kNoError);
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/IN.CHK"), "new");
}

TEST_F(PosixFilesLinkTest, DeleteRemovesALinkAndLeavesItsTarget) {
  EXPECT_EQ(pc_->Delete("OUT.CHK"), 0);
  EXPECT_EQ(pc_->Delete("INLINK.CHK"), 0);
  struct stat status;
  EXPECT_NE(lstat(folder_.HostPath("C/GUARD/OUT.CHK").c_str(), &status), 0);
  EXPECT_NE(lstat(folder_.HostPath("C/GUARD/INLINK.CHK").c_str(), &status), 0);
  EXPECT_EQ(folder_.ReadHostFile("C/GUARD/IN.CHK"), "inside");
  ExpectSecretUntouched();
}

TEST(PosixFilesDiskFull, WriteOnAFullDiskIsShort) {
  testsupport::TempPc folder("[drives]\nC = C\nZ = /dev\n");
  std::unique_ptr<platform::Services> pc = folder.Start();
  platform::DosResult<platform::Handle> opened = pc->Open("Z:\\FULL", Access::kWrite);
  ASSERT_TRUE(opened.ok());
  platform::DosResult<std::uint16_t> written = pc->Write(opened.value, "abc", 3);
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, 0);
  EXPECT_EQ(pc->Close(opened.value), platform::kNoError);
}

TEST(DosErrorFromErrno, MapsHostErrorsToTheirDosCodes) {
  struct Case {
    int errorNumber;
    platform::DosError dosError;
  };
  constexpr Case kCases[] = {
      {ENOENT, 2},   {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5},      {EISDIR, 5},
      {EMFILE, 4},   {ENFILE, 4},  {EROFS, 19}, {EIO, 31},       {EBUSY, 32},
      {ETXTBSY, 32}, {EBADF, 6},   {ENOMEM, 8}, {EOVERFLOW, 31},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.errorNumber);
    EXPECT_EQ(platform::posix::DosErrorFromErrno(c.errorNumber), c.dosError);
  }
}

}  // namespace
