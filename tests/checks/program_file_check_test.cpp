#include "checks/program_file_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "check_pc.h"
#include "host/settings_file.h"
#include "support/case_name.h"

namespace checks_test {
namespace {

constexpr std::string_view kBanner = "Checking COMMAND.COM and BAITWARD.EXE ...";

struct Line {
  int column;
  std::string_view text;
};

constexpr Line kShellOk{24, "COMMAND.COM                 OK \xFB"};
constexpr Line kShellError{25, "! ERROR COMMAND.COM CHANGED !"};
constexpr Line kOwnOk{23, "BAITWARD.EXE                 OK \xFB"};
constexpr Line kOwnError{25, "! ERROR BAITWARD.EXE CHANGED !"};

constexpr int kWhole = -2;

// One program file: its length (-1: not there), its fingerprint's length
// (-1: not there; the fingerprint is the file's first bytes), the byte of
// the live file changed after the fingerprints were taken (-1: none), and
// its whole image's length (kWhole: the file as it was; -1: not there; one
// longer than the file ends in a byte more).
struct Program {
  int length;
  int fingerprint;
  int changedByte;
  int image = kWhole;
};

// A row names what differs from a PC whose two programs are unchanged.
struct ProgramCase {
  const char* name;
  Program shell{3000, 128, -1};
  Program own{5000, 128, -1};
  int status = 0;
  Line shellLine = kShellOk;
  Line ownLine = kOwnOk;
  int bells = 0;
};

std::ostream& operator<<(std::ostream& out, const ProgramCase& c) {
  return out << c.name;
}

void Place(const CheckPc& pc, std::string_view livePath, const std::string& fingerprintName,
           const Program& program, int seed) {
  std::string live = Pattern(
      static_cast<std::size_t>(std::max({program.length, program.fingerprint, program.image})),
      seed);
  if (program.fingerprint >= 0) {
    pc.WriteHome(fingerprintName, live.substr(0, static_cast<std::size_t>(program.fingerprint)));
  }
  const std::string imageName = fingerprintName.substr(0, fingerprintName.find('.')) + ".CPY";
  if (program.image != -1) {
    const int length = program.image == kWhole ? std::max(program.length, 0) : program.image;
    pc.WriteHome(imageName, live.substr(0, static_cast<std::size_t>(length)));
  }
  live.resize(static_cast<std::size_t>(std::max(program.length, 0)));
  if (program.length < 0) {
    return;
  }
  if (program.changedByte >= 0) {
    live[static_cast<std::size_t>(program.changedByte)] ^= 0x20;
  }
  pc.folder().WriteHostFile(livePath, live);
}

class ProgramFiles : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramFiles, CompareTheHeadsAndTheWholeFilesOfBothBeforeTheAlert) {
  const ProgramCase& c = GetParam();
  CheckPc pc;
  Place(pc, "C/DOS/COMMAND.COM", "COMMAND.CHK", c.shell, 1);
  Place(pc, "C/GUARD/BAITWARD.EXE", "BAITWARD.CHK", c.own, 2);
  pc.LeaveEarlierScreen();

  const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::CheckProgramFiles(pc.pc()); });

  ASSERT_EQ(end.status, c.status);
  EXPECT_EQ(end.screen.Text(2, 19, static_cast<int>(kBanner.size())), kBanner);
  EXPECT_EQ(end.screen.RowText(5), Placed(c.shellLine.column, c.shellLine.text));
  EXPECT_EQ(end.screen.RowText(6), Placed(c.ownLine.column, c.ownLine.text));
  EXPECT_EQ(end.screen.CellAt(5, 25).attribute, kWhiteOnBlack);
  EXPECT_EQ(end.screen.RowText(20), Placed(1, ""));
  EXPECT_EQ(end.standardOutput, std::string(static_cast<std::size_t>(c.bells), '\a'));
  if (c.status == 0) {
    ASSERT_EQ(pc.pc().Waits().size(), 1u);
    EXPECT_EQ(pc.pc().Waits()[0].requestedTicks, 18u);
  } else {
    EXPECT_EQ(end.screen.CellAt(12, 12).attribute, kWhiteOnRed);
  }
  // Whatever was missing is left behind as an empty file.
  if (c.shell.fingerprint < 0) {
    EXPECT_EQ(pc.ReadHome("COMMAND.CHK"), "");
    EXPECT_TRUE(pc.HomeHas("COMMAND.CHK"));
  }
  if (c.shell.image == -1) {
    EXPECT_EQ(pc.ReadHome("COMMAND.CPY"), "");
    EXPECT_TRUE(pc.HomeHas("COMMAND.CPY"));
  }
  if (c.own.length < 0) {
    EXPECT_TRUE(pc.HomeHas("BAITWARD.EXE"));
    EXPECT_EQ(pc.ReadHome("BAITWARD.EXE"), "");
  }
}

constexpr ProgramCase kPrograms[] = {
    {.name = "BothUnchanged"},
    {.name = "ShellChanged",
     .shell = {3000, 128, 0},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "OwnChanged", .own = {5000, 128, 127}, .status = 2, .ownLine = kOwnError, .bells = 2},
    {.name = "BothChanged",
     .shell = {3000, 128, 5},
     .own = {5000, 128, 6},
     .status = 2,
     .shellLine = kShellError,
     .ownLine = kOwnError,
     .bells = 3},
    {.name = "ShellChangedAfterTheHead",
     .shell = {3000, 128, 128},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "OwnChangedAfterTheHead",
     .own = {5000, 128, 4000},
     .status = 2,
     .ownLine = kOwnError,
     .bells = 2},
    // Blocks of 16,384 bytes: a change on either side of a boundary, in a
    // short last block and in the very last byte.
    {.name = "SeveralBlocksUnchanged",
     .shell = {3 * 16384 + 100, 128, -1},
     .own = {32768, 128, -1}},
    {.name = "LastByteOfTheFirstBlock",
     .shell = {40000, 128, 16383},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "FirstByteOfTheSecondBlock",
     .own = {40000, 128, 16384},
     .status = 2,
     .ownLine = kOwnError,
     .bells = 2},
    {.name = "InTheShortLastBlock",
     .shell = {3 * 16384 + 100, 128, 3 * 16384 + 50},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "LastByteOfSeveralBlocks",
     .own = {3 * 16384 + 100, 128, 3 * 16384 + 99},
     .status = 2,
     .ownLine = kOwnError,
     .bells = 2},
    {.name = "ImageTruncated",
     .shell = {3000, 128, -1, 2999},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "ImageAByteLonger",
     .own = {32768, 128, -1, 32769},
     .status = 2,
     .ownLine = kOwnError,
     .bells = 2},
    {.name = "ShellImageMissing",
     .shell = {3000, 128, -1, -1},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "ShortFilesComparedWhole", .shell = {100, 100, -1}, .own = {1, 1, -1}},
    {.name = "ShortFileChanged",
     .shell = {100, 100, 99},
     .own = {100, 100, -1},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "FingerprintShorter",
     .shell = {3000, 127, -1},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "ShellFingerprintMissing",
     .shell = {3000, -1, -1},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    // An empty head never passes, even against an empty fingerprint.
    {.name = "EmptyShellEmptyFingerprint",
     .shell = {0, 0, -1},
     .status = 1,
     .shellLine = kShellError,
     .bells = 2},
    {.name = "EmptyOwnEmptyFingerprint",
     .own = {0, 0, -1},
     .status = 2,
     .ownLine = kOwnError,
     .bells = 2},
    {.name = "OwnExecutableMissingEmptyFingerprint",
     .own = {-1, 0, -1},
     .status = 2,
     .ownLine = kOwnError,
     .bells = 2},
    {.name = "OwnExecutableMissing",
     .own = {-1, 128, -1},
     .status = 2,
     .ownLine = kOwnError,
     .bells = 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFiles, testing::ValuesIn(kPrograms),
                         testsupport::CaseName());

TEST(CheckProgramFiles, ReadsTheShellFromShellDirOnADriveRoot) {
  CheckPc pc;
  host::settings.shellDir = "C:";
  const std::string shell = Pattern(500, 3);
  pc.folder().WriteHostFile("C/COMMAND.COM", shell);
  pc.WriteHome("COMMAND.CHK", shell.substr(0, 128));
  pc.WriteHome("COMMAND.CPY", shell);
  const std::string own = Pattern(500, 4);
  pc.WriteHome("BAITWARD.EXE", own);
  pc.WriteHome("BAITWARD.CHK", own.substr(0, 128));
  pc.WriteHome("BAITWARD.CPY", own);

  checks::CheckProgramFiles(pc.pc());

  EXPECT_EQ(pc.pc().CurrentScreen().RowText(5), Placed(kShellOk.column, kShellOk.text));
}

// Started outside the home directory, the files are taken under shellDir and
// homeDir, not by bare name: the copies in the start directory are decoys.
TEST(CheckProgramFiles, ReadsUnderShellDirAndHomeDirNotByBareName) {
  CheckPc pc("C:\\START");
  Place(pc, "C/DOS/COMMAND.COM", "COMMAND.CHK", {300, 128, -1}, 1);
  Place(pc, "C/GUARD/BAITWARD.EXE", "BAITWARD.CHK", {300, 128, -1}, 2);
  for (std::string_view decoy : {"COMMAND.COM", "COMMAND.CHK", "COMMAND.CPY", "BAITWARD.EXE",
                                 "BAITWARD.CHK", "BAITWARD.CPY"}) {
    pc.folder().WriteHostFile("C/START/" + std::string(decoy), std::string(decoy));
  }

  const EndOfRun end = RunToEnd(pc, 0, [&] { checks::CheckProgramFiles(pc.pc()); });

  EXPECT_EQ(end.screen.RowText(5), Placed(kShellOk.column, kShellOk.text));
  EXPECT_EQ(end.screen.RowText(6), Placed(kOwnOk.column, kOwnOk.text));
}

TEST(ReportMissingShell, ClearsTheScreenDrawsTheRedAlertAndEndsWithStatusOne) {
  CheckPc pc;
  pc.WriteHome("COMMAND.CHK", Pattern(128, 1));
  pc.WriteHome("BAITWARD.EXE", Pattern(128, 2));
  pc.WriteHome("BAITWARD.CHK", Pattern(128, 2));
  pc.folder().WriteHostFile("C/COMMAND.COM", Pattern(128, 1));

  const EndOfRun end = RunToEnd(pc, 1, [&] { checks::CheckProgramFiles(pc.pc()); });

  ASSERT_EQ(end.status, 1);
  constexpr std::string_view kAlert = "! WARNING COMMAND.COM Was Not Where I Was Told To Find It !";
  EXPECT_EQ(end.screen.RowText(12).substr(9, kAlert.size()), kAlert);
  EXPECT_EQ(end.screen.CellAt(12, 10).attribute, kWhiteOnRed);
  ExpectFrame(end.screen, 11, 8, 70, 13, kWhiteOnRed);
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(end.screen.RowText(row), Placed(1, "")) << "row " << row;
    EXPECT_EQ(end.screen.CellAt(row, 40).attribute, kWhiteOnBlack) << "row " << row;
  }
  EXPECT_EQ(end.screen.CellAt(12, 7).character, ' ');
  EXPECT_EQ(end.screen.CellAt(12, 71).character, ' ');
  EXPECT_EQ(end.standardOutput, "\a");
  EXPECT_EQ(end.screen.cursorRow, 13);
  EXPECT_EQ(end.screen.cursorColumn, 1);
  // The check stopped before it read a head.
  EXPECT_FALSE(pc.folder().HostFileExists("C/DOS/COMMAND.COM"));
}

}  // namespace
}  // namespace checks_test
