#include "checks/bait_file_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check_pc.h"
#include "console/console.h"
#include "host/settings_file.h"
#include "support/case_name.h"

namespace checks_test {
namespace {

// Entry 3 is exactly one slot long, entry 5 shorter than a slot.
constexpr std::array<int, 5> kSizes = {100, 200, 32, 150, 20};

// The modification time every bait has when its entry is recorded, and gets
// back after a change of its bytes, so that a row's change is the one it
// names: 5 March 2024 14:27:38 UTC.
constexpr std::int64_t kRecorded = 1709648858;

std::string Bait(int entry, const std::array<int, 5>& sizes = kSizes) {
  return Pattern(static_cast<std::size_t>(sizes[static_cast<std::size_t>(entry - 1)]), entry);
}

// Five bait files BAIT1.COM .. BAIT5.COM, their slots, whole images,
// directory entries and their sizes in the settings, all agreeing.
void PrepareBait(const CheckPc& pc, const std::array<int, 5>& sizes = kSizes) {
  std::string heads;
  std::string tails;
  for (int entry = 1; entry <= 5; ++entry) {
    const std::string bait = Bait(entry, sizes);
    pc.WriteHome(host::settings.bait[static_cast<std::size_t>(entry - 1)].name, bait);
    host::settings.bait[static_cast<std::size_t>(entry - 1)].size =
        static_cast<std::int16_t>(bait.size());
    heads += bait.substr(0, 32);
    tails += bait.substr(bait.size() > 32 ? bait.size() - 32 : 0);
  }
  pc.WriteHome("FILECHK1.CHK", heads);
  pc.WriteHome("FILECHK2.CHK", tails);
  for (const host::BaitEntry& bait : host::settings.bait) {
    pc.SetHomeTime(bait.name, kRecorded);
  }
  pc.RecordBaitImages();
}

std::string OkLine(std::string_view name) {
  return std::string(name) + "                 OK \xFB";
}

std::string ErrorLine(std::string_view name) {
  return "! ERROR " + std::string(name) + " CHANGED !";
}

std::string Centred(std::string_view text) {
  return Placed(static_cast<int>((80 - text.size()) / 2), text);
}

TEST(CheckBaitFiles, WithNothingChangedShowsFiveOkLinesAndTheAllClearBox) {
  CheckPc pc;
  PrepareBait(pc);
  pc.LeaveEarlierScreen();

  checks::CheckBaitFiles(pc.pc(), "BEFORE EXPOSURE");

  const ScreenSnapshot screen = pc.pc().CurrentScreen();
  EXPECT_EQ(screen.RowText(2).substr(31, 15), "BEFORE EXPOSURE");
  EXPECT_EQ(screen.CellAt(2, 33).attribute, kWhiteOnBlue);
  EXPECT_EQ(screen.RowText(20), Placed(1, ""));
  for (int entry = 1; entry <= 5; ++entry) {
    const std::string name = "BAIT" + std::to_string(entry) + ".COM";
    EXPECT_EQ(screen.RowText(4 + entry), Placed(25, OkLine(name))) << "entry " << entry;
    EXPECT_EQ(screen.CellAt(4 + entry, 25).attribute, kWhiteOnBlack);
  }
  ExpectFrame(screen, 11, 14, 65, 13, kWhiteOnGreen);
  EXPECT_EQ(screen.Text(12, 29, 22), "ALL APPEARS TO BE OK \xFB");
  EXPECT_EQ(pc.pc().StandardOutput(), "");
  EXPECT_EQ(console::state.foreground, 15);
  EXPECT_EQ(console::state.background, 0);
  ASSERT_EQ(pc.pc().Waits().size(), 1u);
  EXPECT_EQ(pc.pc().Waits()[0].requestedTicks, 18u);
}

enum class Alteration {
  kFirstByte,
  kLastByte,
  kMiddleByte,    // keeps length, head and tail: seen in the whole image
  kInsertMiddle,  // length only
  kDateOnly,      // the bytes kept, the modification time moved by a day
  kTimeOnly,      // moved by two seconds, the least a directory entry shows
  kReadOnly,      // the attributes alone
  kImageMiddleByte,
  kImageTruncated,
  kImageMissing,
  kEntryMissing,
  kSettingsSize,
  kRemoved,
  kGrownBy65536,  // reads as its old front through a 16-bit length
  kGrownTo40000,  // beyond a byte string, below 65,536
};

struct AlterationCase {
  const char* name;
  int entry;
  Alteration alteration;
  bool reported;
};

std::ostream& operator<<(std::ostream& out, const AlterationCase& c) {
  return out << c.name;
}

class BaitAlteration : public testing::TestWithParam<AlterationCase> {};

TEST_P(BaitAlteration, IsReportedOnItsRowWhenHeadTailOrLengthDiffer) {
  const AlterationCase& c = GetParam();
  CheckPc pc;
  PrepareBait(pc);
  host::BaitEntry& entry = host::settings.bait[static_cast<std::size_t>(c.entry - 1)];
  std::string bait = Bait(c.entry);
  switch (c.alteration) {
    case Alteration::kFirstByte:
      bait.front() ^= 1;
      break;
    case Alteration::kLastByte:
      bait.back() ^= 1;
      break;
    case Alteration::kMiddleByte:
      bait[bait.size() / 2] ^= 1;
      break;
    case Alteration::kInsertMiddle:
      bait.insert(bait.size() / 2, 1, 'V');
      break;
    case Alteration::kSettingsSize:
      entry.size = static_cast<std::int16_t>(entry.size + 1);
      break;
    case Alteration::kRemoved:
      break;
    case Alteration::kGrownBy65536:
      bait.append(65536, '\0');
      break;
    case Alteration::kGrownTo40000:
      bait += Pattern(40000 - bait.size(), 77);
      break;
    default:
      break;
  }
  const std::string image = "FILEIMG" + std::to_string(c.entry) + ".CHK";
  switch (c.alteration) {
    case Alteration::kRemoved:
      pc.RemoveHome(entry.name);
      break;
    case Alteration::kDateOnly:
    case Alteration::kTimeOnly:
      pc.SetHomeTime(entry.name, kRecorded + (c.alteration == Alteration::kDateOnly ? 86400 : 2));
      break;
    case Alteration::kReadOnly:
      pc.MakeHomeFileReadOnly(entry.name);
      break;
    case Alteration::kImageMiddleByte: {
      std::string stored = pc.ReadHome(image);
      stored[stored.size() / 2] ^= 1;
      pc.WriteHome(image, stored);
      break;
    }
    case Alteration::kImageTruncated:
      pc.WriteHome(image, pc.ReadHome(image).substr(0, bait.size() - 1));
      break;
    case Alteration::kImageMissing:
      pc.RemoveHome(image);
      break;
    case Alteration::kEntryMissing:
      pc.WriteHome("FILECHK3.CHK", pc.ReadHome("FILECHK3.CHK").substr(0, 5 * (c.entry - 1)));
      break;
    default:
      pc.WriteHome(entry.name, bait);
      pc.SetHomeTime(entry.name, kRecorded);
      break;
  }

  const int status = c.reported ? 5 : 0;
  const EndOfRun end = RunToEnd(pc, status, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

  ASSERT_EQ(end.status, status);
  for (int row = 5; row <= 9; ++row) {
    const std::string name = host::settings.bait[static_cast<std::size_t>(row - 5)].name;
    const bool changed = c.reported && row == 4 + c.entry;
    EXPECT_EQ(end.screen.RowText(row), Centred(changed ? ErrorLine(name) : OkLine(name)))
        << "row " << row;
  }
  EXPECT_EQ(end.standardOutput, c.reported ? "\a\a" : "");
  if (c.alteration == Alteration::kRemoved) {
    EXPECT_TRUE(pc.HomeHas(entry.name));
    EXPECT_EQ(pc.ReadHome(entry.name), "");
  }
  if (c.alteration == Alteration::kImageMissing) {
    EXPECT_TRUE(pc.HomeHas(image));
    EXPECT_EQ(pc.ReadHome(image), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaitAlteration,
    testing::Values(AlterationCase{"FirstByte", 1, Alteration::kFirstByte, true},
                    AlterationCase{"LastByte", 2, Alteration::kLastByte, true},
                    AlterationCase{"LastByteOfAOneSlotFile", 3, Alteration::kLastByte, true},
                    AlterationCase{"ByteOfAShortFile", 5, Alteration::kMiddleByte, true},
                    AlterationCase{"MiddleByte", 4, Alteration::kMiddleByte, true},
                    AlterationCase{"DateOnly", 1, Alteration::kDateOnly, true},
                    AlterationCase{"TwoSecondsLater", 3, Alteration::kTimeOnly, true},
                    AlterationCase{"AttributesOnly", 2, Alteration::kReadOnly, true},
                    AlterationCase{"StoredImageChanged", 4, Alteration::kImageMiddleByte, true},
                    AlterationCase{"StoredImageTruncated", 1, Alteration::kImageTruncated, true},
                    AlterationCase{"StoredImageMissing", 5, Alteration::kImageMissing, true},
                    AlterationCase{"StoredEntryMissing", 5, Alteration::kEntryMissing, true},
                    AlterationCase{"LengthAlone", 4, Alteration::kInsertMiddle, true},
                    AlterationCase{"SettingsSizeWrong", 2, Alteration::kSettingsSize, true},
                    AlterationCase{"Removed", 5, Alteration::kRemoved, true},
                    AlterationCase{"GrownBy65536", 1, Alteration::kGrownBy65536, true},
                    AlterationCase{"GrownTo40000", 3, Alteration::kGrownTo40000, true}),
    testsupport::CaseName());

TEST(CheckBaitFiles, ComparesAllFiveBeforeTheAlertAndRingsForEachChange) {
  CheckPc pc;
  PrepareBait(pc);
  std::string second = Bait(2);
  second.back() ^= 1;
  pc.WriteHome("BAIT2.COM", second);
  host::settings.bait[3].size = 151;

  const EndOfRun end = RunToEnd(pc, 5, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

  ASSERT_EQ(end.status, 5);
  EXPECT_EQ(end.screen.RowText(5), Centred(OkLine("BAIT1.COM")));
  EXPECT_EQ(end.screen.RowText(6), Placed(26, ErrorLine("BAIT2.COM")));
  EXPECT_EQ(end.screen.RowText(7), Centred(OkLine("BAIT3.COM")));
  EXPECT_EQ(end.screen.RowText(8), Placed(26, ErrorLine("BAIT4.COM")));
  EXPECT_EQ(end.screen.RowText(9), Centred(OkLine("BAIT5.COM")));
  // Two bells for the two changes, one for the alert over rows 11 to 13.
  EXPECT_EQ(end.standardOutput, "\a\a\a");
  EXPECT_EQ(end.screen.Text(12, 14, 52), "! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !");
}

TEST(CheckBaitFiles, IgnoresBytesAfterTheSlotsOfTheSlotAndEntryFiles) {
  CheckPc pc;
  PrepareBait(pc, {100, 200, 32, 150, 64});
  ASSERT_EQ(pc.ReadHome("FILECHK1.CHK").size(), 160u);
  pc.WriteHome("FILECHK1.CHK", pc.ReadHome("FILECHK1.CHK") + "anything after the slots");
  ASSERT_EQ(pc.ReadHome("FILECHK3.CHK").size(), 25u);
  pc.WriteHome("FILECHK3.CHK", pc.ReadHome("FILECHK3.CHK") + "and after the entries");

  checks::CheckBaitFiles(pc.pc(), "AFTER");

  EXPECT_EQ(pc.pc().StandardOutput(), "");
}

TEST(CheckBaitFiles, AMissingSlotFileMakesEveryEntryChangedAndIsLeftEmpty) {
  CheckPc pc;
  PrepareBait(pc);
  pc.RemoveHome("FILECHK2.CHK");

  const EndOfRun end = RunToEnd(pc, 5, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

  ASSERT_EQ(end.status, 5);
  for (int row = 5; row <= 9; ++row) {
    EXPECT_EQ(end.screen.Text(row, 26, 7), "! ERROR") << "row " << row;
  }
  EXPECT_TRUE(pc.HomeHas("FILECHK2.CHK"));
  EXPECT_EQ(pc.ReadHome("FILECHK2.CHK"), "");
}

// Slots belong to entry positions: an entry naming another entry's file is
// compared with its own slots and size.
TEST(CheckBaitFiles, TwoEntriesOfOneNameAreEachComparedWithTheirOwnSlots) {
  CheckPc pc;
  PrepareBait(pc);
  host::settings.bait[1].name = "BAIT1.COM";

  const EndOfRun end = RunToEnd(pc, 5, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

  ASSERT_EQ(end.status, 5);
  EXPECT_EQ(end.screen.RowText(5), Centred(OkLine("BAIT1.COM")));
  EXPECT_EQ(end.screen.RowText(6), Centred(ErrorLine("BAIT1.COM")));
}

// Started outside the home directory, slots and bait files are taken under
// homeDir, not by bare name: the copies in the start directory are decoys.
TEST(CheckBaitFiles, ReadsUnderHomeDirNotByBareName) {
  CheckPc pc("C:\\START");
  PrepareBait(pc);
  for (std::string_view decoy : {"FILECHK1.CHK", "FILECHK2.CHK", "BAIT1.COM", "BAIT5.COM"}) {
    pc.folder().WriteHostFile("C/START/" + std::string(decoy), std::string(decoy));
  }

  const EndOfRun end = RunToEnd(pc, 0, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

  for (int entry = 1; entry <= 5; ++entry) {
    const std::string name = "BAIT" + std::to_string(entry) + ".COM";
    EXPECT_EQ(end.screen.RowText(4 + entry), Centred(OkLine(name))) << name;
  }
}

// A name from the settings file can make a result line too long to centre.
TEST(CheckBaitFiles, ANameMakingALineOf79CharactersEndsWithIllegalFunctionCall) {
  struct Case {
    std::size_t nameLength;
    int status;
  };
  constexpr Case kCases[] = {{60, 5}, {61, 255}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "name of " << c.nameLength << " characters");
    CheckPc pc;
    PrepareBait(pc);
    const std::string name = std::string(c.nameLength - 4, 'L') + ".COM";
    host::settings.bait[0].name = name;

    const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::CheckBaitFiles(pc.pc(), "X"); });

    ASSERT_EQ(end.status, c.status);
    if (c.status == 5) {
      EXPECT_EQ(end.screen.RowText(5).substr(0, 78), ErrorLine(name));
    } else {
      EXPECT_NE(end.standardOutput.find("Illegal function call"), std::string::npos)
          << end.standardOutput;
      EXPECT_EQ(end.screen.RowText(5), Placed(1, ""));
    }
  }
}

// A bait larger than one block of the whole-image comparison, 16,384 bytes,
// with one byte changed that neither its head nor its tail holds.
TEST(CheckBaitFiles, ComparesAWholeBaitAcrossItsBlocks) {
  struct Case {
    const char* name;
    int changedByte;  // -1: none
  };
  constexpr Case kCases[] = {{"Unchanged", -1},
                             {"MiddleOfTheFirstBlock", 9000},
                             {"LastOfTheFirstBlock", 16383},
                             {"FirstOfTheSecondBlock", 16384},
                             {"InTheShortLastBlock", 19000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckPc pc;
    PrepareBait(pc, {100, 20000, 32, 150, 20});
    if (c.changedByte >= 0) {
      std::string bait = pc.ReadHome("BAIT2.COM");
      bait[static_cast<std::size_t>(c.changedByte)] ^= 0x40;
      pc.WriteHome("BAIT2.COM", bait);
      pc.SetHomeTime("BAIT2.COM", kRecorded);
    }
    const int status = c.changedByte >= 0 ? 5 : 0;

    const EndOfRun end = RunToEnd(pc, status, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

    ASSERT_EQ(end.status, status);
    EXPECT_EQ(end.screen.RowText(6),
              Centred(status == 5 ? ErrorLine("BAIT2.COM") : OkLine("BAIT2.COM")));
  }
}

// The baits as the disk holds them, read past DOS by GETBAITS.EXE on the
// protected home drive C:. kAllEntries: every row reads changed.
constexpr int kAllEntries = -1;

// Bait entry's raw directory entry as the disk would hold it now.
std::string DiskEntry(const CheckPc& pc, int entry, std::size_t size) {
  const std::string recorded =
      pc.HomeEntry(host::settings.bait[static_cast<std::size_t>(entry - 1)].name);
  std::string raw(32, '\0');
  raw.replace(0, 11, "BAIT" + std::to_string(entry) + "   COM");
  raw[11] = recorded[0];
  raw.replace(22, 4, recorded.substr(1));
  raw[28] = static_cast<char>(size);
  raw[29] = static_cast<char>(size >> 8);
  return raw;
}

struct DiskCase {
  const char* name;
  int entry;  // the row that reads changed; 0 none, kAllEntries every one
  std::function<void(const CheckPc&, int entry)> arrange;
};

std::ostream& operator<<(std::ostream& out, const DiskCase& c) {
  return out << c.name;
}

class BaitOnDisk : public testing::TestWithParam<DiskCase> {};

TEST_P(BaitOnDisk, IsComparedWithItsFingerprintsAndItsCapturesAreRemoved) {
  const DiskCase& c = GetParam();
  CheckPc pc;
  PrepareBait(pc);
  c.arrange(pc, c.entry);
  const int status = c.entry == 0 ? 0 : 5;

  const EndOfRun end = RunToEnd(pc, status, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

  ASSERT_EQ(end.status, status) << end.standardOutput;
  for (int row = 5; row <= 9; ++row) {
    const std::string name = host::settings.bait[static_cast<std::size_t>(row - 5)].name;
    const bool changed = c.entry == kAllEntries || row == 4 + c.entry;
    EXPECT_EQ(end.screen.RowText(row), Centred(changed ? ErrorLine(name) : OkLine(name)))
        << "row " << row;
  }
  EXPECT_EQ(pc.Commands(), std::vector<std::string>{"C:\\GUARD\\GETBAITS.EXE >NUL"});
  // None outlives the check, whatever it found.
  for (const std::string& name : pc.HomeNames()) {
    EXPECT_NE(name.substr(0, 4), "DISK") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaitOnDisk,
    testing::Values(
        DiskCase{"AsDosShowsIt", 0, [](const CheckPc&, int) {}},
        // The disk holds other bytes while every read through DOS gives the
        // recorded ones.
        DiskCase{"StealthBytes", 2,
                 [](const CheckPc& pc, int entry) {
                   std::string bait = Bait(entry);
                   bait[bait.size() / 2] ^= 0x20;
                   pc.SetDiskBytes(entry, bait);
                 }},
        DiskCase{"DateChangedOnDisk", 4,
                 [](const CheckPc& pc, int entry) { pc.SetDiskTime(entry, kRecorded + 86400); }},
        DiskCase{"TwoSecondsLaterOnDisk", 1,
                 [](const CheckPc& pc, int entry) { pc.SetDiskTime(entry, kRecorded + 2); }},
        DiskCase{"AttributeChangedOnDisk", 3,
                 [](const CheckPc& pc, int entry) { pc.SetDiskAttribute(entry, 0x21); }},
        // The chain holds no more than the recorded bytes: only the entry's
        // size tells.
        DiskCase{"SizeLargerOnDisk", 5,
                 [](const CheckPc& pc, int entry) {
                   pc.SetDiskSize(entry, static_cast<std::uint32_t>(Bait(entry).size()) + 1);
                 }},
        DiskCase{"SizeLargerByAMultipleOf65536", 2,
                 [](const CheckPc& pc, int entry) {
                   pc.SetDiskSize(entry, static_cast<std::uint32_t>(Bait(entry).size()) + 65536);
                 }},
        DiskCase{"MissingOnDisk", 3, [](const CheckPc& pc, int entry) { pc.HideOnDisk(entry); }},
        DiskCase{"ChainNotRead", 1, [](const CheckPc& pc, int entry) { pc.DropDiskImage(entry); }},
        DiskCase{"ReaderWroteNothing", kAllEntries,
                 [](const CheckPc& pc, int) { pc.StopDiskReader(); }},
        DiskCase{"EntriesOneByteShort", kAllEntries,
                 [](const CheckPc& pc, int) { pc.SetDiskEntriesLength(159); }},
        DiskCase{"EntriesOneByteLong", kAllEntries,
                 [](const CheckPc& pc, int) { pc.SetDiskEntriesLength(161); }},
        // Captures an earlier run left that agree: only the tool's own count.
        DiskCase{"OnlyAnEarlierRunsCaptures", kAllEntries,
                 [](const CheckPc& pc, int) {
                   std::string entries;
                   for (int entry = 1; entry <= 5; ++entry) {
                     const std::string bait = Bait(entry);
                     pc.WriteHome("DISKIMG" + std::to_string(entry) + ".SEC", bait);
                     entries += DiskEntry(pc, entry, bait.size());
                   }
                   pc.WriteHome("DISKENT.SEC", entries);
                   pc.StopDiskReader();
                 }}),
    testsupport::CaseName());

// The tool runs, and must be there, only where the home directory's drive is
// one whose boot sector is protected (C: up to topDrive); elsewhere the disk
// is not read and nothing it would show counts.
TEST(CheckBaitFiles, ReadsTheBaitsPastDosOnlyOnAProtectedHomeDrive) {
  struct Case {
    const char* name;
    std::int16_t topDrive;
    bool toolThere;
    int status;
    bool toolRun;
  };
  constexpr Case kCases[] = {{"NoneProtected", 0, false, 0, false},
                             {"NoneProtectedToolThere", 0, true, 0, false},
                             {"CProtected", 1, true, 0, true},
                             {"CBelowTheTopDrive", 4, true, 0, true},
                             {"CProtectedToolMissing", 1, false, 255, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckPc pc;
    PrepareBait(pc);
    host::settings.topDrive = c.topDrive;
    if (!c.toolThere) {
      pc.RemoveHome("GETBAITS.EXE");
    }
    if (!c.toolRun) {
      // What the disk would show must not count where it is not read.
      pc.SetDiskBytes(1, "other bytes");
    }

    const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER"); });

    ASSERT_EQ(end.status, c.status) << end.standardOutput;
    EXPECT_EQ(pc.Commands(), c.toolRun ? std::vector<std::string>{"C:\\GUARD\\GETBAITS.EXE >NUL"}
                                       : std::vector<std::string>{});
    if (c.status == 255) {
      EXPECT_NE(end.standardOutput.find("File not found"), std::string::npos) << end.standardOutput;
      EXPECT_EQ(pc.FailureConcerns(), "C:\\GUARD\\GETBAITS.EXE\n");
      EXPECT_EQ(end.screen.RowText(5), Placed(1, "")) << "no bait line before the report";
    }
  }
}

}  // namespace
}  // namespace checks_test
