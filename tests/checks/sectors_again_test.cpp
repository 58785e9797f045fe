// The boot sectors and the partition table captured once more after the
// exposure: silent while they are unchanged, the first check's own screen
// and status when one changed meanwhile.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "check_pc.h"
#include "checks/boot_partition_check.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "host/settings_file.h"
#include "support/case_name.h"

namespace checks_test {
namespace {

// What happens between the first check and the second capture, as a bait
// run by a resident virus could make it happen.
enum class Meanwhile {
  kNothing,
  kNothingButTheCursorMoves,  // each command moves the cursor, as FreeCOM's do
  kBootSectorOfCWritten,
  kBootSectorOfDWritten,
  kPartitionTableWritten,
  kBootSectorAndPartitionTableWritten,
  kDebuggerRemoved,
  kPartitionToolRemoved,
};

struct AgainCase {
  const char* name;
  std::int16_t topDrive;
  Meanwhile meanwhile;
  int status;
  std::string_view row5 = "";  // the boot line left on row 5, "" when blank
  std::string_view row6 = "";
  int bells = 0;
  std::string_view concerns = "";  // the file the error report is about
};

std::ostream& operator<<(std::ostream& out, const AgainCase& c) {
  return out << c.name;
}

std::string Sector(int digit) {
  return Pattern(512, digit);
}

// Drives C: up to topDrive and the partition table, each capture equal to
// its fingerprint.
void PrepareSectors(const CheckPc& pc) {
  for (int code = 1; code <= host::settings.topDrive; ++code) {
    const std::string digit = std::to_string(code + 1);
    pc.SetBootSector(digit, Sector(code + 1));
    pc.WriteHome(std::string(1, static_cast<char>('B' + code)) + "BOOT.CHK", Sector(code + 1));
  }
  pc.SetPartition(Pattern(1024, 9));
  pc.WriteHome("PART.CHK", Pattern(1024, 9));
}

std::string Marked(std::string bytes) {
  bytes[0x1D0] = static_cast<char>(bytes[0x1D0] ^ 0x5A);
  return bytes;
}

// What the second capture finds; the same done before the first check makes
// that check's own screen, which the second capture must show.
void Apply(const CheckPc& pc, Meanwhile meanwhile) {
  switch (meanwhile) {
    case Meanwhile::kNothing:
    case Meanwhile::kNothingButTheCursorMoves:
      break;
    case Meanwhile::kBootSectorOfCWritten:
      pc.SetBootSector("2", Marked(Sector(2)));
      break;
    case Meanwhile::kBootSectorOfDWritten:
      pc.SetBootSector("3", Marked(Sector(3)));
      break;
    case Meanwhile::kPartitionTableWritten:
      pc.SetPartition(Marked(Pattern(1024, 9)));
      break;
    case Meanwhile::kBootSectorAndPartitionTableWritten:
      pc.SetBootSector("2", Marked(Sector(2)));
      pc.SetPartition(Marked(Pattern(1024, 9)));
      break;
    case Meanwhile::kDebuggerRemoved:
      std::filesystem::remove(pc.folder().HostPath("C/TOOLS/DEBUG.COM"));
      break;
    case Meanwhile::kPartitionToolRemoved:
      pc.RemoveHome("GETPART.EXE");
      break;
  }
}

// The screen the exposure leaves behind for the bait check after it: a
// line in colours of their own, the cursor below it.
void DrawLaterScreen(CheckPc& pc) {
  console::SetColours(pc.pc(), console::kYellow, console::kBlue);
  console::ClearScreen(pc.pc());
  console::CentreLine(pc.pc(), "BAIT1.COM                 OK \xFB", console::kBrightWhite,
                      console::kBlack, 5);
  console::MoveCursor(pc.pc(), 10, 1);
}

class SectorsAgain : public testing::TestWithParam<AgainCase> {};

TEST_P(SectorsAgain, ShowNothingUnlessASectorChangedAndThenTheFirstChecksScreen) {
  const AgainCase& c = GetParam();
  const bool changes = c.status == 3 || c.status == 4;
  EndOfRun reference;
  if (changes) {
    CheckPc first;
    host::settings.topDrive = c.topDrive;
    PrepareSectors(first);
    Apply(first, c.meanwhile);
    reference = RunToEnd(first, c.status, [&] { checks::CheckBootAndPartition(first.pc()); });
  }

  CheckPc pc;
  host::settings.topDrive = c.topDrive;
  PrepareSectors(pc);
  checks::CheckBootAndPartition(pc.pc());
  ASSERT_EQ(pc.pc().StandardOutput(), "");
  const std::size_t firstCommands = pc.Commands().size();
  Apply(pc, c.meanwhile);
  DrawLaterScreen(pc);
  const ScreenSnapshot before = pc.pc().CurrentScreen();
  const std::size_t waitsBefore = pc.pc().Waits().size();
  if (c.meanwhile == Meanwhile::kNothingButTheCursorMoves) {
    pc.pc().afterCommand = [](CheckServices& services) {
      services.SetCursor(services.CursorRow(), 0);
    };
  }

  const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::CheckSectorsAgain(pc.pc()); });

  ASSERT_EQ(end.status, c.status) << end.standardOutput;
  // Every drive of the first check's walk and the table are captured again.
  if (c.status != 255) {
    EXPECT_EQ(pc.Commands().size(), 2 * firstCommands);
    EXPECT_EQ(pc.DebugCaptures().size(), 2u * static_cast<std::size_t>(c.topDrive));
  }
  if (c.status == 0) {
    EXPECT_EQ(end.screen.Bytes(), before.Bytes());
    EXPECT_EQ(end.screen.cursorRow, before.cursorRow);
    EXPECT_EQ(end.screen.cursorColumn, before.cursorColumn);
    EXPECT_EQ(end.standardOutput, "");
    EXPECT_EQ(pc.pc().Waits().size(), waitsBefore);
  } else if (changes) {
    EXPECT_EQ(end.screen.Bytes(), reference.screen.Bytes());
    EXPECT_EQ(end.screen.cursorRow, reference.screen.cursorRow);
    EXPECT_EQ(end.screen.cursorColumn, reference.screen.cursorColumn);
    EXPECT_NE(end.screen.RowText(5).find(c.row5), std::string::npos) << end.screen.RowText(5);
    EXPECT_NE(end.screen.RowText(6).find(c.row6), std::string::npos) << end.screen.RowText(6);
    EXPECT_EQ(end.standardOutput, std::string(static_cast<std::size_t>(c.bells), '\a'));
  } else {
    EXPECT_NE(end.standardOutput.find("File not found"), std::string::npos) << end.standardOutput;
    EXPECT_NE(pc.FailureConcerns().find(c.concerns), std::string::npos) << pc.FailureConcerns();
  }
}

constexpr std::string_view kBootCOk = "BOOT SECTOR C:              OK \xFB";
constexpr std::string_view kBootCChanged = "! ERROR BOOT SECTOR  C:  CHANGED !";
constexpr std::string_view kPartitionOk = "PARTITION TABLE             OK \xFB";
constexpr std::string_view kPartitionChanged = "! ERROR PARTITION TABLE CHANGED !";

const AgainCase kAgainCases[] = {
    {.name = "Unchanged", .topDrive = 1, .meanwhile = Meanwhile::kNothing, .status = 0},
    {.name = "UnchangedWhileEachCommandMovesTheCursor",
     .topDrive = 2,
     .meanwhile = Meanwhile::kNothingButTheCursorMoves,
     .status = 0},
    {.name = "BootSectorWritten",
     .topDrive = 1,
     .meanwhile = Meanwhile::kBootSectorOfCWritten,
     .status = 3,
     .row5 = kBootCChanged,
     .row6 = kPartitionOk,
     .bells = 2},
    // Row 5 ends with C:'s line over D:'s, its "!"s still showing.
    {.name = "BootSectorOfTheFirstOfTwoDrivesWritten",
     .topDrive = 2,
     .meanwhile = Meanwhile::kBootSectorOfDWritten,
     .status = 3,
     .row5 = "!BOOT SECTOR C:              OK \xFB!",
     .row6 = kPartitionOk,
     .bells = 2},
    {.name = "PartitionTableWritten",
     .topDrive = 1,
     .meanwhile = Meanwhile::kPartitionTableWritten,
     .status = 4,
     .row5 = kBootCOk,
     .row6 = kPartitionChanged,
     .bells = 2},
    {.name = "PartitionTableWrittenWithNoDriveProtected",
     .topDrive = 0,
     .meanwhile = Meanwhile::kPartitionTableWritten,
     .status = 4,
     .row6 = kPartitionChanged,
     .bells = 2},
    {.name = "BothWritten",
     .topDrive = 1,
     .meanwhile = Meanwhile::kBootSectorAndPartitionTableWritten,
     .status = 4,
     .row5 = kBootCChanged,
     .row6 = kPartitionChanged,
     .bells = 3},
    {.name = "DebuggerGone",
     .topDrive = 1,
     .meanwhile = Meanwhile::kDebuggerRemoved,
     .status = 255,
     .concerns = "DEBUG"},
    {.name = "PartitionToolGone",
     .topDrive = 1,
     .meanwhile = Meanwhile::kPartitionToolRemoved,
     .status = 255,
     .concerns = "C:\\GUARD\\GETPART.EXE"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SectorsAgain, testing::ValuesIn(kAgainCases),
                         testsupport::CaseName());

}  // namespace
}  // namespace checks_test
