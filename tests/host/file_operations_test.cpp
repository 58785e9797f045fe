#include "host/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_operations_pc.h"
#include "host/error_report.h"

namespace host {
namespace {

using testsupport::FaultyServices;
using Call = FaultyServices::Call;

TEST_F(FileOperationsTest, ReadHeadOfAMissingFileLeavesItEmpty) {
  EXPECT_EQ(ReadHead(services_, "NEW.CHK", 512), "");
  EXPECT_TRUE(pc_.HostFileExists("C/NEW.CHK"));
  EXPECT_EQ(pc_.ReadHostFile("C/NEW.CHK"), "");
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

struct HeadCase {
  std::size_t fileSize;
  std::int16_t count;
  std::size_t resultSize;
};

constexpr HeadCase kHeadCases[] = {
    {300, 512, 300}, {2000, 512, 512},      {512, 512, 512},
    {0, 512, 0},     {40000, 32767, 32767}, {10, 1, 1},
};

TEST_F(FileOperationsTest, ReadHeadReadsTheFrontInOneRequest) {
  for (const HeadCase& c : kHeadCases) {
    SCOPED_TRACE(testing::Message() << c.fileSize << "-byte file, count " << c.count);
    const std::string content = Pattern(c.fileSize);
    pc_.WriteHostFile("C/HEAD.BIN", content);
    FaultyServices services(*inner_);
    EXPECT_EQ(ReadHead(services, "HEAD.BIN", c.count), content.substr(0, c.resultSize));
    EXPECT_EQ(services.ReadRequests(),
              std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.count)});
    EXPECT_EQ(services.OpenHandles(), 0u);
  }
}

TEST_F(FileOperationsTest, ReadHeadOfNothingReadsNothing) {
  pc_.WriteHostFile("C/HEAD.BIN", "abc");
  EXPECT_EQ(ReadHead(services_, "HEAD.BIN", 0), "");
  EXPECT_TRUE(services_.ReadRequests().empty());
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

TEST_F(FileOperationsTest, ReadHeadRefusesANegativeCountBeforeOpening) {
  EXPECT_EXIT(ReadHead(services_, "NEG.BIN", -1), testing::ExitedWithCode(255),
              Report("Illegal function call"));
  EXPECT_FALSE(pc_.HostFileExists("C/NEG.BIN"));
}

struct AllCase {
  std::size_t fileSize;
  std::size_t resultSize;
};

constexpr AllCase kAllCases[] = {
    {0, 0}, {1, 1}, {32767, 32767}, {65536, 0}, {65636, 100}, {65536 + 32767, 32767},
};

TEST_F(FileOperationsTest, ReadAllTakesTheLengthModulo65536) {
  for (const AllCase& c : kAllCases) {
    SCOPED_TRACE(testing::Message() << c.fileSize << "-byte file");
    const std::string content = Pattern(c.fileSize);
    pc_.WriteHostFile("C/ALL.BIN", content);
    FaultyServices services(*inner_);
    EXPECT_EQ(ReadAll(services, "ALL.BIN"), content.substr(0, c.resultSize));
    // One request of exactly the count, none for an empty result.
    const std::vector<std::uint16_t> requests =
        c.resultSize == 0 ? std::vector<std::uint16_t>{}
                          : std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.resultSize)};
    EXPECT_EQ(services.ReadRequests(), requests);
    EXPECT_EQ(services.OpenHandles(), 0u);
  }
}

// The whole 32-bit length, never cut to 16 bits, and no byte read for it.
TEST_F(FileOperationsTest, FileLengthIsTheWholeLengthFromASeekToTheEnd) {
  for (const std::size_t size : {0u, 1u, 32767u, 32768u, 65536u, 65636u, 200000u}) {
    SCOPED_TRACE(testing::Message() << size << "-byte file");
    pc_.WriteHostFile("C/LONG.BIN", Pattern(size));
    FaultyServices services(*inner_);
    EXPECT_EQ(FileLength(services, "LONG.BIN"), size);
    EXPECT_EQ(services.ReadRequests(), std::vector<std::uint16_t>{});
    EXPECT_EQ(services.OpenHandles(), 0u);
  }
}

TEST_F(FileOperationsTest, FileLengthOfAMissingFileIsZeroAndLeavesItEmpty) {
  EXPECT_EQ(FileLength(services_, "C:\\GONE.COM"), 0u);
  EXPECT_TRUE(pc_.HostFileExists("C/GONE.COM"));
  EXPECT_EQ(pc_.ReadHostFile("C/GONE.COM"), "");
}

TEST_F(FileOperationsTest, ReadAllOfANegativeCountFails) {
  for (const std::size_t size : {32768u, 65535u, 65536u + 40000u}) {
    SCOPED_TRACE(testing::Message() << size << "-byte file");
    pc_.WriteHostFile("C/BIG.BIN", Pattern(size));
    EXPECT_EXIT(ReadAll(services_, "BIG.BIN"), testing::ExitedWithCode(255),
                Report("Illegal function call"));
  }
}

TEST_F(FileOperationsTest, ReadAllOfAMissingFileLeavesItEmpty) {
  EXPECT_EQ(ReadAll(services_, "C:\\GONE.CHK"), "");
  EXPECT_EQ(pc_.ReadHostFile("C/GONE.CHK"), "");
}

TEST_F(FileOperationsTest, WriteAtNeverShortensTheFile) {
  const std::string old = Pattern(512);
  pc_.WriteHostFile("C/PART.CHK", old);
  const std::string head(128, 'H');
  WriteAt(services_, "PART.CHK", 1, head);
  EXPECT_EQ(pc_.ReadHostFile("C/PART.CHK"), head + old.substr(128));

  WriteAt(services_, "PART.CHK", 501, "TAIL");
  EXPECT_EQ(pc_.ReadHostFile("C/PART.CHK"), head + old.substr(128, 372) + "TAIL" + old.substr(504));
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

TEST_F(FileOperationsTest, WriteAtPiecesBuildANewFile) {
  std::string expected;
  for (int piece = 0; piece < 5; ++piece) {
    const std::string bytes(32, static_cast<char>('A' + piece));
    WriteAt(services_, "D:\\BAIT.CHK", 1 + 32 * piece, bytes);
    expected += bytes;
  }
  EXPECT_EQ(pc_.ReadHostFile("D/BAIT.CHK"), expected);
  EXPECT_EQ(services_.WriteRequests(), std::vector<std::uint16_t>(5, 32));
}

TEST_F(FileOperationsTest, WriteAtOfNothingWritesNothing) {
  pc_.WriteHostFile("C/KEEP.CHK", "kept");
  WriteAt(services_, "KEEP.CHK", 1, "");
  WriteAt(services_, "MADE.CHK", 1, "");
  EXPECT_EQ(pc_.ReadHostFile("C/KEEP.CHK"), "kept");
  EXPECT_EQ(pc_.ReadHostFile("C/MADE.CHK"), "");
  EXPECT_TRUE(services_.WriteRequests().empty());
}

TEST_F(FileOperationsTest, WriteAtRefusesPositionsBelowOneAfterOpening) {
  for (const std::int32_t position : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(testing::Message() << "position " << position);
    EXPECT_EXIT(WriteAt(services_, "POS.CHK", position, "x"), testing::ExitedWithCode(255),
                Report("Bad record number"));
  }
  EXPECT_EQ(pc_.ReadHostFile("C/POS.CHK"), "");
}

TEST_F(FileOperationsTest, WriteAtOfAReadOnlyFileIsRefused) {
  pc_.WriteHostFile("C/LOCKED.CHK", "old");
  MakeReadOnly("C/LOCKED.CHK");
  EXPECT_EXIT(WriteAt(services_, "LOCKED.CHK", 1, "new"), testing::ExitedWithCode(255),
              Report("Path/File access error"));
  EXPECT_EQ(pc_.ReadHostFile("C/LOCKED.CHK"), "old");
}

TEST_F(FileOperationsTest, AShortWriteClosesTheFileAndReportsDiskFull) {
  services_.InjectShortWrite();
  EXPECT_EXIT(WriteAt(services_, "FULL.CHK", 1, Pattern(100)), testing::ExitedWithCode(255),
              Report("Disk full"));
  // What was written before the failure stays.
  EXPECT_EQ(pc_.ReadHostFile("C/FULL.CHK"), Pattern(50));
}

TEST_F(FileOperationsTest, WriteScriptReplacesAnOlderLongerFile) {
  pc_.WriteHostFile("C/GETBOOT.SCR", std::string(3000, 'z'));
  const std::vector<std::string> lines{"L 100 2 0 1", "Q"};
  WriteScript(services_, "GETBOOT.SCR", lines);
  EXPECT_EQ(pc_.ReadHostFile("C/GETBOOT.SCR"), "L 100 2 0 1\r\nQ\r\n");
  EXPECT_EQ(services_.OpenHandles(), 0u);

  WriteScript(services_, "GETBOOT.SCR", {});
  EXPECT_EQ(pc_.ReadHostFile("C/GETBOOT.SCR"), "");
}

TEST_F(FileOperationsTest, WriteScriptWritesWhole512ByteBuffers) {
  // 13 lines of 98 characters and CR LF: 1,300 bytes.
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 13; ++i) {
    lines.push_back(std::string(98, static_cast<char>('a' + i)));
    expected += lines.back() + "\r\n";
  }
  WriteScript(services_, "LONG.SCR", lines);
  EXPECT_EQ(pc_.ReadHostFile("C/LONG.SCR"), expected);
  EXPECT_EQ(services_.WriteRequests(), (std::vector<std::uint16_t>{512, 512, 276}));
}

TEST_F(FileOperationsTest, WriteScriptShortWriteReportsDiskFull) {
  services_.InjectShortWrite(1);
  const std::vector<std::string> lines(20, std::string(60, 'x'));
  EXPECT_EXIT(WriteScript(services_, "FULL.SCR", lines), testing::ExitedWithCode(255),
              Report("Disk full"));
  EXPECT_EQ(pc_.ReadHostFile("C/FULL.SCR").size(), 512u + 256u);
}

struct ExistsCase {
  const char* path;
  bool exists;
};

constexpr ExistsCase kExistsCases[] = {
    {"C:\\GUARD\\BAIT1.COM", true},
    {"c:\\guard\\bait1.com", true},
    {"C:\\GUARD\\BAIT?.COM", true},
    {"C:\\GUARD\\*.COM", true},
    {"C:\\GUARD\\*.EXE", false},
    {"C:\\GUARD\\RO.COM", true},
    {"C:\\GUARD\\MISSING.COM", false},
    {"C:\\GUARD\\SUB", false},
    {"C:\\GUARD\\", true},
    {"C:\\GUARD\\SUB\\", false},
    {"C:\\GUARD\\SUB\\*.*", false},
    {"C:\\NOWHERE\\BAIT1.COM", false},
    {"GUARD\\BAIT1.COM", true},
};

TEST_F(FileOperationsTest, FileExistsMatchesOrdinaryFilesOnly) {
  pc_.WriteHostFile("C/GUARD/BAIT1.COM", "bait");
  pc_.WriteHostFile("C/GUARD/RO.COM", "read-only");
  MakeReadOnly("C/GUARD/RO.COM");
  pc_.WriteHostFile("C/GUARD/SUB/.HIDDEN", "hidden");
  for (const ExistsCase& c : kExistsCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileExists(services_, c.path), c.exists);
  }
  EXPECT_EQ(services_.Count(Call::kOpen) + services_.Count(Call::kCreate), 0);
}

TEST_F(FileOperationsTest, DeleteFileDeletesEveryMatch) {
  pc_.WriteHostFile("C/GUARD/A.SEC", "a");
  pc_.WriteHostFile("C/GUARD/B.SEC", "b");
  pc_.WriteHostFile("C/GUARD/C.CHK", "c");
  DeleteFile(services_, "C:\\GUARD\\*.SEC");
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/A.SEC"));
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/B.SEC"));
  EXPECT_TRUE(pc_.HostFileExists("C/GUARD/C.CHK"));

  DeleteFile(services_, "GUARD\\C.CHK");
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/C.CHK"));
}

// A drive and a name without a backslash name the file in that drive's
// current directory, whichever drive is current (C:, started in C:\): the
// file of that name in the drive's root, and in the current drive's
// directory, stay.
struct DriveNameCase {
  const char* path;
  const char* currentDirectory;  // of the path's drive
  const char* deleted;           // host path
  std::vector<const char*> kept;
};

TEST_F(FileOperationsTest, DeleteFileOfADriveAndANameTakesThatDrivesCurrentDirectory) {
  const DriveNameCase kCases[] = {
      {"C:X.BIN", "C:\\GUARD", "C/GUARD/X.BIN", {"C/X.BIN", "D/X.BIN", "D/SUB/X.BIN"}},
      {"D:X.BIN", "D:\\SUB", "D/SUB/X.BIN", {"C/X.BIN", "C/GUARD/X.BIN", "D/X.BIN"}},
  };
  for (const DriveNameCase& c : kCases) {
    SCOPED_TRACE(c.path);
    for (const char* file : {"C/X.BIN", "C/GUARD/X.BIN", "D/X.BIN", "D/SUB/X.BIN"}) {
      pc_.WriteHostFile(file, file);
    }
    ChangeDirectory(services_, c.currentDirectory);
    DeleteFile(services_, c.path);
    EXPECT_FALSE(pc_.HostFileExists(c.deleted));
    for (const char* file : c.kept) {
      EXPECT_EQ(pc_.ReadHostFile(file), file);
    }
  }
}

TEST_F(FileOperationsTest, DeleteFileFailures) {
  pc_.WriteHostFile("C/GUARD/RO.SEC", "r");
  MakeReadOnly("C/GUARD/RO.SEC");
  pc_.WriteHostFile("C/GUARD/SUB/.HIDDEN", "h");
  EXPECT_EXIT(DeleteFile(services_, "C:\\GUARD\\NONE.SEC"), testing::ExitedWithCode(255),
              Report("File not found"));
  EXPECT_EXIT(DeleteFile(services_, "C:\\GUARD\\SUB\\"), testing::ExitedWithCode(255),
              Report("File not found"));
  EXPECT_EXIT(DeleteFile(services_, "C:\\NOWHERE\\X.SEC"), testing::ExitedWithCode(255),
              Report("Path not found"));
  EXPECT_EXIT(DeleteFile(services_, "C:\\GUARD\\RO.SEC"), testing::ExitedWithCode(255),
              Report("Path/File access error"));
  EXPECT_TRUE(pc_.HostFileExists("C/GUARD/RO.SEC"));
}

// Every operation checks its path before DOS sees it; wildcards pass only
// the searches.
struct PathCheckCase {
  const char* name;
  void (*operation)(platform::Services&, const char* path);
  bool searches;
};

const PathCheckCase kPathChecks[] = {
    {"ReadHead", [](platform::Services& pc, const char* path) { ReadHead(pc, path, 1); }, false},
    {"ReadAll", [](platform::Services& pc, const char* path) { ReadAll(pc, path); }, false},
    {"FileLength",
     [](platform::Services& pc, const char* path) { static_cast<void>(FileLength(pc, path)); },
     false},
    {"WriteAt", [](platform::Services& pc, const char* path) { WriteAt(pc, path, 1, "x"); }, false},
    {"WriteScript", [](platform::Services& pc, const char* path) { WriteScript(pc, path, {}); },
     false},
    {"FileExists", [](platform::Services& pc, const char* path) { FileExists(pc, path); }, true},
    {"DeleteFile", [](platform::Services& pc, const char* path) { DeleteFile(pc, path); }, true},
};

TEST_F(FileOperationsTest, BadNamesAndMissingDrivesFailInEveryOperation) {
  pc_.WriteHostFile("C/A+B.CHK", "a name DOS cannot hold");
  for (const PathCheckCase& c : kPathChecks) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.operation(services_, "A+B.CHK"), testing::ExitedWithCode(255),
                Report("Bad file name"));
    EXPECT_EXIT(c.operation(services_, "C:\\GUARD\\A\x01"), testing::ExitedWithCode(255),
                Report("Bad file name"));
    EXPECT_EXIT(c.operation(services_, "q:\\X.CHK"), testing::ExitedWithCode(255),
                Report("Device unavailable"));
    if (!c.searches) {
      for (const char* wildcard : {"*.CHK", "BAIT?.COM"}) {
        EXPECT_EXIT(c.operation(services_, wildcard), testing::ExitedWithCode(255),
                    Report("Bad file name"));
      }
    }
  }
  // The host holds a file of the first name: only the check kept it whole.
  EXPECT_EQ(pc_.ReadHostFile("C/A+B.CHK"), "a name DOS cannot hold");
}

TEST_F(FileOperationsTest, ChangeDirectoryNeverChangesTheCurrentDrive) {
  pc_.WriteHostFile("D/GUARD/ONLY.ON.D", "");
  ChangeDirectory(services_, "D:\\GUARD");
  EXPECT_EQ(services_.CurrentDrive(), 2);
  WriteAt(services_, "BARE.CHK", 1, "x");
  EXPECT_TRUE(pc_.HostFileExists("C/BARE.CHK"));
  EXPECT_FALSE(pc_.HostFileExists("D/GUARD/BARE.CHK"));
  WriteAt(services_, "D:BARE.CHK", 1, "y");
  EXPECT_TRUE(pc_.HostFileExists("D/GUARD/BARE.CHK"));

  pc_.WriteHostFile("C/WORK/KEEP", "");
  ChangeDirectory(services_, "\\WORK");
  WriteAt(services_, "BARE.CHK", 1, "z");
  EXPECT_TRUE(pc_.HostFileExists("C/WORK/BARE.CHK"));
}

TEST_F(FileOperationsTest, ChangeDirectoryRefusals) {
  pc_.WriteHostFile("C/FILE.TXT", "not a directory");
  for (const char* path : {"C:\\NOWHERE", "C:\\FILE.TXT", "Q:\\", "C:\\A<B", "C:\\*"}) {
    SCOPED_TRACE(path);
    EXPECT_EXIT(ChangeDirectory(services_, path), testing::ExitedWithCode(255),
                Report("Path not found"));
  }
  services_.Inject(Call::kSetCurrentDirectory, platform::kAccessDenied);
  EXPECT_EXIT(ChangeDirectory(services_, "C:\\"), testing::ExitedWithCode(255),
              Report("Path/File access error"));
}

}  // namespace
}  // namespace host
