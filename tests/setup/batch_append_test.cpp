#include "setup/batch_append.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/case_name.h"
#include "support/faulty_services.h"
#include "support/temp_pc.h"

namespace setup {
namespace {

using testsupport::FaultyServices;
using Call = FaultyServices::Call;

constexpr std::string_view kLines = "REM first\r\nBAITWARD\r\n";
const std::string kBatch = "C/AUTOEXEC.BAT";
const std::string kLinesFile = "C/GUARD/AUTOEXEC.BW";
const std::string kBackup = "C/AUTOEXEC.BW0";

class BatchAppendTest : public testing::Test {
 protected:
  BatchAppendTest() : inner_(pc_.Start("C:\\")), services_(*inner_) {}

  AppendResult Append() {
    return AppendLines(services_, "C:\\GUARD\\AUTOEXEC.BW", "C:\\AUTOEXEC.BAT");
  }

  testsupport::TempPc pc_;
  std::unique_ptr<platform::Services> inner_;
  FaultyServices services_;
};

// A batch file as editors leave it, and what the lines must follow in it.
struct EndingCase {
  const char* name;
  std::string before;
  std::string kept;  // the batch file's text, up to where the lines go
};

std::ostream& operator<<(std::ostream& out, const EndingCase& c) {
  return out << c.name;
}

class BatchFileEnding : public BatchAppendTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(BatchFileEnding, LinesFollowTheLastLineAfterAWholeBackup) {
  const EndingCase& c = GetParam();
  pc_.WriteHostFile(kBatch, c.before);
  pc_.WriteHostFile(kLinesFile, kLines);

  const AppendResult result = Append();
  EXPECT_EQ(result.outcome, AppendOutcome::kAppended);
  EXPECT_EQ(result.backupName, "C:\\AUTOEXEC.BW0");
  EXPECT_EQ(pc_.ReadHostFile(kBatch), c.kept + std::string(kLines));
  EXPECT_EQ(pc_.ReadHostFile(kBackup), c.before);
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

const std::string kLongLine(700, 'x');

INSTANTIATE_TEST_SUITE_P(
    Endings, BatchFileEnding,
    testing::Values(
        // No blank line between the file's last line and the first appended.
        EndingCase{"EndsWithCrLf", "@ECHO OFF\r\nPATH C:\\DOS\r\n",
                   "@ECHO OFF\r\nPATH C:\\DOS\r\n"},
        // The last line keeps its own words: it gets its line end first.
        EndingCase{"LastLineWithoutLineEnd", "@ECHO OFF\r\nPATH C:\\DOS",
                   "@ECHO OFF\r\nPATH C:\\DOS\r\n"},
        EndingCase{"LastLineEndedByCrAlone", "PATH C:\\DOS\r", "PATH C:\\DOS\r\n"},
        EndingCase{"LastLineEndedByLineFeedAlone", "PATH C:\\DOS\n", "PATH C:\\DOS\n"},
        // The command processor stops reading at Ctrl-Z: lines after it
        // would never run.
        EndingCase{"CtrlZAfterTheLastLine", "@ECHO OFF\r\n\x1A", "@ECHO OFF\r\n"},
        EndingCase{"CtrlZRightAfterTheLastWord", "PATH C:\\DOS\x1A", "PATH C:\\DOS\r\n"},
        // What follows the mark is longer than what is appended: the file
        // is cut after the new lines.
        EndingCase{"CtrlZBeforeLeftoverBytes", "PATH C:\\DOS\r\n\x1A" + std::string(3000, 'j'),
                   "PATH C:\\DOS\r\n"},
        // The text ends in the second 512-byte piece of the copy.
        EndingCase{"CtrlZBeyondTheFirst512Bytes", kLongLine + "\r\n\x1A\x1A", kLongLine + "\r\n"},
        EndingCase{"LongLastLineWithoutLineEnd", kLongLine, kLongLine + "\r\n"},
        EndingCase{"EmptyFile", "", ""}, EndingCase{"OnlyCtrlZ", "\x1A", ""}),
    testsupport::CaseName());

// The lines file as a user may have edited it before appending it by hand.
struct LinesCase {
  const char* name;
  std::string linesFile;
  std::string appended;
};

std::ostream& operator<<(std::ostream& out, const LinesCase& c) {
  return out << c.name;
}

class LinesFileText : public BatchAppendTest, public testing::WithParamInterface<LinesCase> {};

TEST_P(LinesFileText, OnlyItsTextGoesInWithItsLastLineEnded) {
  const LinesCase& c = GetParam();
  pc_.WriteHostFile(kBatch, "@ECHO OFF\r\n");
  pc_.WriteHostFile(kLinesFile, c.linesFile);

  EXPECT_EQ(Append().outcome, AppendOutcome::kAppended);
  EXPECT_EQ(pc_.ReadHostFile(kBatch), "@ECHO OFF\r\n" + c.appended);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinesFileText,
    testing::Values(LinesCase{"EndedByCtrlZ", "REM one\r\n\x1Aold", "REM one\r\n"},
                    LinesCase{"LastLineWithoutLineEnd", "REM one\r\nBAITWARD",
                              "REM one\r\nBAITWARD\r\n"},
                    LinesCase{"LongestTaken", std::string(kLongestLinesFile - 2, 'r') + "\r\n",
                              std::string(kLongestLinesFile - 2, 'r') + "\r\n"}),
    testsupport::CaseName());

TEST_F(BatchAppendTest, AMissingBatchFileIsMadeOfTheLinesWithoutABackup) {
  pc_.WriteHostFile(kLinesFile, kLines);
  const AppendResult result = Append();
  EXPECT_EQ(result.outcome, AppendOutcome::kMade);
  EXPECT_EQ(pc_.ReadHostFile(kBatch), kLines);
  EXPECT_FALSE(pc_.HostFileExists(kBackup));
}

// Appending twice keeps the first backup, the file as it was before either.
TEST_F(BatchAppendTest, ASecondAppendTakesTheNextBackupName) {
  pc_.WriteHostFile(kBatch, "@ECHO OFF\r\n");
  pc_.WriteHostFile(kLinesFile, kLines);
  ASSERT_EQ(Append().backupName, "C:\\AUTOEXEC.BW0");
  const AppendResult second = Append();
  EXPECT_EQ(second.backupName, "C:\\AUTOEXEC.BW1");
  EXPECT_EQ(pc_.ReadHostFile(kBackup), "@ECHO OFF\r\n");
  EXPECT_EQ(pc_.ReadHostFile("C/AUTOEXEC.BW1"), "@ECHO OFF\r\n" + std::string(kLines));
  EXPECT_EQ(pc_.ReadHostFile(kBatch), "@ECHO OFF\r\n" + std::string(kLines) + std::string(kLines));
}

TEST_F(BatchAppendTest, WithEveryBackupNameTakenNothingChanges) {
  pc_.WriteHostFile(kBatch, "@ECHO OFF\r\n");
  pc_.WriteHostFile(kLinesFile, kLines);
  for (char digit = '0'; digit <= '9'; ++digit) {
    pc_.WriteHostFile(std::string("C/AUTOEXEC.BW") + digit, std::string("old ") + digit);
  }
  const AppendResult result = Append();
  EXPECT_EQ(result.outcome, AppendOutcome::kNoBackupName);
  EXPECT_EQ(pc_.ReadHostFile(kBatch), "@ECHO OFF\r\n");
  EXPECT_EQ(pc_.ReadHostFile("C/AUTOEXEC.BW9"), "old 9");
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

struct BackupNameCase {
  const char* name;
  std::string batchPath;
  std::string taken;  // host files already there
  std::optional<std::string> backup;
};

std::ostream& operator<<(std::ostream& out, const BackupNameCase& c) {
  return out << c.name;
}

class BackupName : public BatchAppendTest, public testing::WithParamInterface<BackupNameCase> {};

TEST_P(BackupName, IsTheFirstFreeOfBw0ToBw9) {
  const BackupNameCase& c = GetParam();
  for (std::size_t start = 0; start < c.taken.size();) {
    const std::size_t end = c.taken.find(' ', start);
    pc_.WriteHostFile(c.taken.substr(start, end - start), "taken");
    start = end == std::string::npos ? c.taken.size() : end + 1;
  }
  EXPECT_EQ(FreeBackupName(services_, c.batchPath), c.backup);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BackupName,
    testing::Values(
        BackupNameCase{"NoneTaken", "C:\\AUTOEXEC.BAT", "", "C:\\AUTOEXEC.BW0"},
        // A gap is filled: the first free name, not one after the highest.
        BackupNameCase{"Bw0AndBw2Taken", "C:\\AUTOEXEC.BAT", "C/AUTOEXEC.BW0 C/AUTOEXEC.BW2",
                       "C:\\AUTOEXEC.BW1"},
        // A dot in a directory's name is no extension of the file's.
        BackupNameCase{"DotInTheDirectory", "C:\\MY.DIR\\START", "", "C:\\MY.DIR\\START.BW0"},
        BackupNameCase{"RelativeWithoutExtension", "START", "", "START.BW0"},
        BackupNameCase{"AllTaken", "C:\\A.BAT",
                       "C/A.BW0 C/A.BW1 C/A.BW2 C/A.BW3 C/A.BW4 C/A.BW5 C/A.BW6 C/A.BW7 "
                       "C/A.BW8 C/A.BW9",
                       std::nullopt}),
    testsupport::CaseName());

TEST(LineEndAfter, EndsTheLastLineOnlyWhereItIsOpen) {
  EXPECT_EQ(LineEndAfter(std::nullopt), "");
  EXPECT_EQ(LineEndAfter('\n'), "");
  EXPECT_EQ(LineEndAfter('\r'), "\n");
  EXPECT_EQ(LineEndAfter('S'), "\r\n");
}

struct FailureCase {
  const char* name;
  std::optional<std::string> linesFile;  // none: missing
  std::function<void(FaultyServices&)> inject;
  const char* message;
  const char* line;     // BWSETUP's line before the report
  bool batchUnchanged;  // the failure came before the batch file was written to
  bool backupKept;      // a whole backup stays
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  return out << c.name;
}

// text as a regular expression that matches it alone.
std::string Literal(std::string_view text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string_view("\\.[]()*+?{}|^$").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

class BatchAppendFailure : public BatchAppendTest,
                           public testing::WithParamInterface<FailureCase> {};

constexpr std::string_view kBefore = "@ECHO OFF\r\nPATH C:\\DOS\r\n";

TEST_P(BatchAppendFailure, EndsTheRunLeavingTheFileOrItsBackup) {
  const FailureCase& c = GetParam();
  pc_.WriteHostFile(kBatch, kBefore);
  pc_.WriteHostFile(c.linesFile ? kLinesFile : "C/GUARD/BAIT1.COM", c.linesFile.value_or("bait"));
  c.inject(services_);
  EXPECT_EXIT(Append(), testing::ExitedWithCode(255),
              Literal(c.line) + "\r\n(.|\r|\n)*" + c.message + " in module BAITWARD at address");
  if (c.batchUnchanged) {
    EXPECT_EQ(pc_.ReadHostFile(kBatch), kBefore);
  }
  EXPECT_EQ(pc_.HostFileExists(kBackup), c.backupKept);
  if (c.backupKept) {
    EXPECT_EQ(pc_.ReadHostFile(kBackup), kBefore);
  }
}

void NoFault(FaultyServices&) {}

const std::string kTooLong(kLongestLinesFile + 1, 'r');
constexpr const char* kLinesUnread =
    "BWSETUP: C:\\GUARD\\AUTOEXEC.BW cannot be read; nothing appended";
constexpr const char* kNoLines = "BWSETUP: C:\\GUARD\\AUTOEXEC.BW holds no lines; nothing appended";
constexpr const char* kBatchUnwritable =
    "BWSETUP: C:\\AUTOEXEC.BAT cannot be written; nothing appended";
constexpr const char* kBackupFailed =
    "BWSETUP: C:\\AUTOEXEC.BW0 not written; C:\\AUTOEXEC.BAT is left as it is";
constexpr const char* kAppendFailed =
    "BWSETUP: C:\\AUTOEXEC.BAT may be cut short; C:\\AUTOEXEC.BW0 holds it as it was";

INSTANTIATE_TEST_SUITE_P(
    Faults, BatchAppendFailure,
    testing::Values(
        FailureCase{"LinesFileMissing", std::nullopt, NoFault, "File not found", kLinesUnread, true,
                    false},
        FailureCase{"LinesFileEmpty", "", NoFault, "Input past end of file", kNoLines, true, false},
        FailureCase{"LinesFileOnlyCtrlZ", "\x1A\r\n", NoFault, "Input past end of file", kNoLines,
                    true, false},
        FailureCase{"LinesFileTooLong", kTooLong, NoFault, "Overflow",
                    "BWSETUP: C:\\GUARD\\AUTOEXEC.BW is longer than 8,192 bytes; nothing appended",
                    true, false},
        // The second Open is the batch file's for writing: refused before
        // any backup is made.
        FailureCase{"BatchFileReadOnly", std::string(kLines),
                    [](FaultyServices& s) { s.Inject(Call::kOpen, platform::kAccessDenied, 0, 1); },
                    "Path/File access error", kBatchUnwritable, true, false},
        FailureCase{"BackupNotCreated", std::string(kLines),
                    [](FaultyServices& s) { s.InjectDriveNotReady(Call::kCreate); },
                    "Disk not ready", kBackupFailed, true, false},
        FailureCase{"BackupDiskFull", std::string(kLines),
                    [](FaultyServices& s) { s.InjectShortWrite(); }, "Disk full", kBackupFailed,
                    true, false},
        // The second Close is the backup's, after the lines file's.
        FailureCase{
            "BackupNotClosed", std::string(kLines),
            [](FaultyServices& s) { s.Inject(Call::kClose, platform::kDriveNotReady, 0, 1); },
            "Disk not ready", kBackupFailed, true, false},
        // The second Write appends: the backup holds the file as it was.
        FailureCase{"AppendDiskFull", std::string(kLines),
                    [](FaultyServices& s) { s.InjectShortWrite(1); }, "Disk full", kAppendFailed,
                    false, true},
        FailureCase{
            "AppendWriteProtected", std::string(kLines),
            [](FaultyServices& s) { s.Inject(Call::kWrite, platform::kWriteProtected, 0, 1); },
            "Permission denied", kAppendFailed, false, true}),
    testsupport::CaseName());

}  // namespace
}  // namespace setup
