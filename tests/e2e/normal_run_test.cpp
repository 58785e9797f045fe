// Whole runs on a demo PC fingerprinted with "/CREATE" and then altered: each
// case checks the exit status, the alert and the result lines.

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "demo_pc.h"
#include "support/case_name.h"

namespace e2e {
namespace {

constexpr std::size_t kVolumeStart = 63 * 512;
constexpr std::size_t kPartitionEntry = 446;
const std::string kSettings = "C/GUARD/FILELIST.INI";

const std::string kCheckMark = "\xFB";
const std::string kBootBanner = "Checking BOOT Sector and PARTITION Table ...";
const std::string kProgramBanner = "Checking COMMAND.COM and BAITWARD.EXE ...";
const std::string kAllClear = "ALL APPEARS TO BE OK \xFB";

enum class Alert { kNone, kChange, kMemory, kMissingShell };

struct Line {
  int row;
  std::string text;
};

struct RunCase {
  std::string name;
  // Alters the demo PC before "/CREATE" (may be empty) and after it.
  void (*beforeCreate)(const DemoPc&) = nullptr;
  void (*alter)(const DemoPc&);
  std::string argument = "";
  int exitStatus;
  std::string banner = "";  // title of the last screen's banner; empty: no banner
  std::vector<Line> lines = {};
  Alert alert = Alert::kNone;
  std::string alertText = "";
  int bells = 0;
  // Whether the bait check before exposure passed, its screen then checked.
  bool beforeExposurePasses = false;
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) {
  return out << c.name;
}

std::string Ok(const std::string& name) {
  return name + "                 OK " + kCheckMark;
}
std::string Error(const std::string& name) {
  return "! ERROR " + name + " CHANGED !";
}

std::vector<Line> BaitLines(int changed1 = 0, int changed2 = 0) {
  std::vector<Line> lines;
  for (int k = 1; k <= 5; ++k) {
    const std::string name = DemoBaitName(k);
    lines.push_back({4 + k, k == changed1 || k == changed2 ? Error(name) : Ok(name)});
  }
  return lines;
}

const std::string kBootOk = "BOOT SECTOR C:              OK " + kCheckMark;
const std::string kBootChanged = "! ERROR BOOT SECTOR  C:  CHANGED !";
const std::string kPartitionOk = "PARTITION TABLE             OK " + kCheckMark;
const std::string kPartitionChanged = "! ERROR PARTITION TABLE CHANGED !";

std::string ChangeAlert(const std::string& message) {
  return "! WARNING " + message + " BEEN CHANGED !";
}

// Sets a bait's size in the settings file.
void SetBaitSize(const DemoPc& pc, const std::string& bait, std::size_t size) {
  std::string text = pc.Read(kSettings);
  const std::size_t at = text.find(bait + ",");
  ASSERT_NE(at, std::string::npos) << bait;
  const std::size_t from = at + bait.size() + 1;
  text.replace(from, text.find("\r\n", from) - from, std::to_string(size));
  pc.Write(kSettings, text);
}

void ChangeBootSector(const DemoPc& pc) {
  // A byte of the volume label, in the boot sector of drive C:.
  pc.FlipByte("hd0.disk", kVolumeStart + 0x2B);
}

void ChangePartitionTable(const DemoPc& pc) {
  // The type byte of the first partition entry.
  pc.FlipByte("hd0.disk", kPartitionEntry + 4);
}

// Bytes 9-15 of an ELF program's identification are padding: the program
// still runs with them changed.
void ChangeCommandCom(const DemoPc& pc) {
  pc.FlipByte("C/DOS/COMMAND.COM", 9);
}
void ChangeBaitward(const DemoPc& pc) {
  pc.FlipByte("C/GUARD/BAITWARD.EXE", 10);
}

// The file offset of a function's middle byte in an ELF program, by its
// symbol; 0 when the program has no such symbol.
std::size_t MiddleOfFunction(const std::string& program, std::string_view symbol) {
  if (program.size() < sizeof(Elf64_Ehdr)) {
    return 0;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, program.data(), sizeof header);
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (header.e_shoff + sections.size() * sizeof(Elf64_Shdr) > program.size()) {
    return 0;
  }
  std::memcpy(sections.data(), program.data() + header.e_shoff,
              sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) {
      continue;
    }
    const Elf64_Shdr& names = sections[table.sh_link];
    for (std::size_t at = table.sh_offset;
         at + sizeof(Elf64_Sym) <= table.sh_offset + table.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym entry;
      std::memcpy(&entry, program.data() + at, sizeof entry);
      if (entry.st_shndx == SHN_UNDEF || entry.st_shndx >= sections.size() ||
          program.compare(names.sh_offset + entry.st_name, symbol.size() + 1,
                          std::string(symbol).c_str(), symbol.size() + 1) != 0) {
        continue;
      }
      const Elf64_Shdr& code = sections[entry.st_shndx];
      return code.sh_offset + (entry.st_value - code.sh_addr) + entry.st_size / 2;
    }
  }
  return 0;
}

// One byte in the middle of the code of the help screen, which a normal run
// never shows: the program still runs, its head as it was.
void ChangeBaitwardCode(const DemoPc& pc) {
  const std::size_t at = MiddleOfFunction(pc.Read("C/GUARD/BAITWARD.EXE"),
                                          "_ZN6driver14ShowHelpScreenERN8platform8ServicesE");
  ASSERT_GT(at, 128u);
  pc.FlipByte("C/GUARD/BAITWARD.EXE", at);
}

// The last byte of an ELF program lies in its section headers, which
// running it never reads.
void ChangeCommandComLastByte(const DemoPc& pc) {
  pc.FlipByte("C/DOS/COMMAND.COM", pc.Read("C/DOS/COMMAND.COM").size() - 1);
}

// Its modification time put back, so that only the bytes differ.
void ChangeBaitMiddleByte(const DemoPc& pc) {
  struct stat status {};
  ASSERT_EQ(::stat(pc.HostPath("C/GUARD/BAIT2.COM").c_str(), &status), 0);
  pc.FlipByte("C/GUARD/BAIT2.COM", static_cast<std::size_t>(status.st_size) / 2);
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, pc.HostPath("C/GUARD/BAIT2.COM").c_str(), times, 0), 0);
}

// A day later, the bytes kept.
void RedateBait(const DemoPc& pc) {
  struct stat status {};
  ASSERT_EQ(::stat(pc.HostPath("C/GUARD/BAIT4.COM").c_str(), &status), 0);
  const struct timespec times[2] = {status.st_atim, {status.st_mtim.tv_sec + 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, pc.HostPath("C/GUARD/BAIT4.COM").c_str(), times, 0), 0);
}

// Made read-only: the attributes alone change.
void MakeBaitReadOnly(const DemoPc& pc) {
  ASSERT_EQ(::chmod(pc.HostPath("C/GUARD/BAIT5.EXE").c_str(), 0555), 0);
}

void ChangeBaitLastByte(const DemoPc& pc) {
  const std::size_t size = pc.Read("C/GUARD/BAIT3.COM").size();
  pc.FlipByte("C/GUARD/BAIT3.COM", size - 1);
}

void ChangeBaitSetting(const DemoPc& pc) {
  SetBaitSize(pc, "BAIT2.COM", pc.Read("C/GUARD/BAIT2.COM").size() + 1);
}

// BAIT1.COM becomes a program that appends a line to BAIT4.COM when it runs.
void MakeInfectingBait(const DemoPc& pc) {
  const std::string program =
      "#!/bin/sh\n"
      "# Appends to its neighbour in C:\\GUARD, where it runs, as a resident virus would.\n"
      "printf 'infected\\n' >> BAIT4.COM\n"
      "exit 66\n"
      "# padding so that head and tail are 32 bytes each\n";
  pc.Write("C/GUARD/BAIT1.COM", program);
  SetBaitSize(pc, "BAIT1.COM", program.size());
}

// BAIT1.COM becomes a program that changes one byte of the demo PC's disk
// image (beside the folder of C:) when it runs, as a boot infector writes a sector: the
// test disk alone is written.
void MakeSectorWritingBait(const DemoPc& pc, std::size_t offset) {
  const auto written = static_cast<unsigned char>(pc.Read("hd0.disk").at(offset) ^ 0xFF);
  const std::string octal = {'\\', static_cast<char>('0' + (written >> 6)),
                             static_cast<char>('0' + ((written >> 3) & 7)),
                             static_cast<char>('0' + (written & 7))};
  const std::string program =
      "#!/bin/sh\n"
      "printf '" +
      octal + "' | dd of=../../hd0.disk bs=1 seek=" + std::to_string(offset) +
      " conv=notrunc 2>/dev/null\n"
      "exit 66\n";
  pc.Write("C/GUARD/BAIT1.COM", program);
  SetBaitSize(pc, "BAIT1.COM", program.size());
}

// COMMAND.COM moves out of the shell directory; COMSPEC follows it.
void MoveCommandCom(const DemoPc& pc) {
  pc.Rename("C/DOS/COMMAND.COM", "C/SHELL/COMMAND.COM");
  ASSERT_TRUE(
      pc.Replace("PC.INI", "COMSPEC = C:\\DOS\\COMMAND.COM", "COMSPEC = C:\\SHELL\\COMMAND.COM"));
}

// The machine reports less memory than the settings record. "/CREATE" left
// no capture file, so a capture would show.
void ChangeMemory(const DemoPc& pc) {
  ASSERT_TRUE(pc.Replace("PC.INI", "memory = 640", "memory = 639"));
  ASSERT_FALSE(pc.Exists("C/GUARD/CBOOT.SEC"));
  ASSERT_FALSE(pc.Exists("C/GUARD/PART.SEC"));
}

void Nothing(const DemoPc&) {}

// FILELIST.INI as an editor on Linux leaves it: a line feed alone ends a line.
void SettingsWithLineFeedsAlone(const DemoPc& pc) {
  std::string settings = pc.Read(kSettings);
  for (std::size_t at = settings.find("\r\n"); at != std::string::npos;
       at = settings.find("\r\n", at)) {
    settings.erase(at, 1);
  }
  pc.Write(kSettings, settings);
}

const std::vector<RunCase>& Cases() {
  static const std::vector<RunCase> kCases = {
      {.name = "AllClear",
       .alter = Nothing,
       .exitStatus = 0,
       .banner = "AFTER EXPOSURE",
       .lines = BaitLines(),
       .beforeExposurePasses = true},
      {.name = "AllClearWithSettingsOfLineFeedsAlone",
       .beforeCreate = SettingsWithLineFeedsAlone,
       .alter = Nothing,
       .exitStatus = 0,
       .banner = "AFTER EXPOSURE",
       .lines = BaitLines(),
       .beforeExposurePasses = true},
      {.name = "BootSectorChanged",
       .alter = ChangeBootSector,
       .exitStatus = 3,
       .banner = kBootBanner,
       .lines = {{5, kBootChanged}, {6, kPartitionOk}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("THE BOOT SECTOR HAS"),
       .bells = 2},
      {.name = "PartitionTableChanged",
       .alter = ChangePartitionTable,
       .exitStatus = 4,
       .banner = kBootBanner,
       .lines = {{5, kBootOk}, {6, kPartitionChanged}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("THE PARTITION TABLE HAS"),
       .bells = 2},
      {.name = "BootSectorAndPartitionTableChanged",
       .alter =
           [](const DemoPc& pc) {
             ChangeBootSector(pc);
             ChangePartitionTable(pc);
           },
       .exitStatus = 4,
       .banner = kBootBanner,
       .lines = {{5, kBootChanged}, {6, kPartitionChanged}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("THE PARTITION TABLE HAS"),
       .bells = 3},
      {.name = "CommandComChanged",
       .alter = ChangeCommandCom,
       .exitStatus = 1,
       .banner = kProgramBanner,
       .lines = {{5, Error("COMMAND.COM")}, {6, Ok("BAITWARD.EXE")}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("COMMAND.COM HAS"),
       .bells = 2},
      {.name = "BaitwardChanged",
       .alter = ChangeBaitward,
       .exitStatus = 2,
       .banner = kProgramBanner,
       .lines = {{5, Ok("COMMAND.COM")}, {6, Error("BAITWARD.EXE")}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("BaitWard.EXE HAS"),
       .bells = 2},
      {.name = "CommandComAndBaitwardChanged",
       .alter =
           [](const DemoPc& pc) {
             ChangeCommandCom(pc);
             ChangeBaitward(pc);
           },
       .exitStatus = 2,
       .banner = kProgramBanner,
       .lines = {{5, Error("COMMAND.COM")}, {6, Error("BAITWARD.EXE")}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("BaitWard.EXE HAS"),
       .bells = 3},
      {.name = "BaitwardCodeChanged",
       .alter = ChangeBaitwardCode,
       .exitStatus = 2,
       .banner = kProgramBanner,
       .lines = {{5, Ok("COMMAND.COM")}, {6, Error("BAITWARD.EXE")}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("BaitWard.EXE HAS"),
       .bells = 2},
      {.name = "CommandComLastByteChanged",
       .alter = ChangeCommandComLastByte,
       .exitStatus = 1,
       .banner = kProgramBanner,
       .lines = {{5, Error("COMMAND.COM")}, {6, Ok("BAITWARD.EXE")}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("COMMAND.COM HAS"),
       .bells = 2},
      // Status 1, not 0: the command processor could not be checked and
      // the bait checks never ran, which a start-up script must act on.
      {.name = "CommandComMissing",
       .alter = MoveCommandCom,
       .exitStatus = 1,
       .alert = Alert::kMissingShell,
       .alertText = "! WARNING COMMAND.COM Was Not Where I Was Told To Find It !",
       .bells = 1},
      {.name = "BaitLastByteChanged",
       .alter = ChangeBaitLastByte,
       .exitStatus = 5,
       .banner = "BEFORE EXPOSURE",
       .lines = BaitLines(3),
       .alert = Alert::kChange,
       .alertText = ChangeAlert("1 or More BAIT FILE(s) HAVE"),
       .bells = 2},
      {.name = "BaitMiddleByteChanged",
       .alter = ChangeBaitMiddleByte,
       .exitStatus = 5,
       .banner = "BEFORE EXPOSURE",
       .lines = BaitLines(2),
       .alert = Alert::kChange,
       .alertText = ChangeAlert("1 or More BAIT FILE(s) HAVE"),
       .bells = 2},
      {.name = "BaitRedated",
       .alter = RedateBait,
       .exitStatus = 5,
       .banner = "BEFORE EXPOSURE",
       .lines = BaitLines(4),
       .alert = Alert::kChange,
       .alertText = ChangeAlert("1 or More BAIT FILE(s) HAVE"),
       .bells = 2},
      {.name = "BaitMadeReadOnly",
       .alter = MakeBaitReadOnly,
       .exitStatus = 5,
       .banner = "BEFORE EXPOSURE",
       .lines = BaitLines(5),
       .alert = Alert::kChange,
       .alertText = ChangeAlert("1 or More BAIT FILE(s) HAVE"),
       .bells = 2},
      {.name = "BaitSizeSettingWrong",
       .alter = ChangeBaitSetting,
       .exitStatus = 5,
       .banner = "BEFORE EXPOSURE",
       .lines = BaitLines(2),
       .alert = Alert::kChange,
       .alertText = ChangeAlert("1 or More BAIT FILE(s) HAVE"),
       .bells = 2},
      {.name = "BaitInfectedDuringExposure",
       .beforeCreate = MakeInfectingBait,
       .alter = Nothing,
       .exitStatus = 5,
       .banner = "AFTER EXPOSURE",
       .lines = BaitLines(4),
       .alert = Alert::kChange,
       .alertText = ChangeAlert("1 or More BAIT FILE(s) HAVE"),
       .bells = 2,
       .beforeExposurePasses = true},
      // The sectors are captured again once the baits have passed.
      {.name = "BootSectorWrittenDuringExposure",
       .beforeCreate = [](const DemoPc& pc) { MakeSectorWritingBait(pc, kVolumeStart + 0x2B); },
       .alter = Nothing,
       .exitStatus = 3,
       .banner = kBootBanner,
       .lines = {{5, kBootChanged}, {6, kPartitionOk}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("THE BOOT SECTOR HAS"),
       .bells = 2,
       .beforeExposurePasses = true},
      {.name = "MasterBootRecordWrittenDuringExposure",
       .beforeCreate = [](const DemoPc& pc) { MakeSectorWritingBait(pc, kPartitionEntry + 4); },
       .alter = Nothing,
       .exitStatus = 4,
       .banner = kBootBanner,
       .lines = {{5, kBootOk}, {6, kPartitionChanged}},
       .alert = Alert::kChange,
       .alertText = ChangeAlert("THE PARTITION TABLE HAS"),
       .bells = 2,
       .beforeExposurePasses = true},
      {.name = "MemorySizeChanged",
       .alter = ChangeMemory,
       .exitStatus = 6,
       .alert = Alert::kMemory,
       .alertText = "! WARNING MEMORY SIZE APPEARS TO HAVE BEEN CHANGED !",
       .bells = 1},
      {.name = "NoExposureBaitChanged",
       .alter = ChangeBaitLastByte,
       .argument = "/NOEXP",
       .exitStatus = 5,
       .banner = "NO EXPOSURE OPTION SELECTED",
       .lines = BaitLines(3),
       .alert = Alert::kChange,
       .alertText = ChangeAlert("1 or More BAIT FILE(s) HAVE"),
       .bells = 2},
      {.name = "NoExposureMemorySizeChanged",
       .alter = ChangeMemory,
       .argument = "/NOEXP",
       .exitStatus = 0,
       .banner = "NO EXPOSURE OPTION SELECTED",
       .lines = BaitLines()},
  };
  return kCases;
}

// The red box of an alert over rows 11-13 and its message on row 12.
void ExpectAlert(const Screen& screen, Alert alert, const std::string& text) {
  const std::uint8_t red = Attribute(15, 4);
  int left = 11;
  int width = 55;
  std::uint8_t textAttribute = red;
  if (alert == Alert::kMemory) {
    width = 56;
    textAttribute = Attribute(31, 4);
  } else if (alert == Alert::kMissingShell) {
    left = 8;
    width = 61;
  }
  ExpectFrame(screen, 11, left, width, 13, red);
  ExpectCentred(screen, 12, text, textAttribute);
  ExpectBlank(screen, 12, left + 1, CentreColumn(text) - 1, red);
  ExpectBlank(screen, 12, CentreColumn(text) + static_cast<int>(text.size()), left + width, red);
  // The exit leaves the prompt on the line below the alert box.
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{14, 1}));
}

// The bait check's screen with every bait unchanged.
void ExpectBaitsAllClear(const Screen& screen, const std::string& label) {
  ExpectBanner(screen, label);
  for (const Line& line : BaitLines()) {
    ExpectCentred(screen, line.row, line.text, Attribute(15, 0));
  }
  ExpectFrame(screen, 11, 14, 50, 13, Attribute(15, 2));
  ExpectCentred(screen, 12, kAllClear, Attribute(15, 2));
}

class NormalRun : public testing::TestWithParam<RunCase> {};

TEST_P(NormalRun, EndsWithTheStatusAlertAndResultLinesOfTheCase) {
  const RunCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  if (c.beforeCreate != nullptr) {
    c.beforeCreate(pc);
  }
  const TerminalResult created = pc.Create();
  ASSERT_EQ(created.exitStatus, 0) << created.Describe();
  c.alter(pc);
  ASSERT_FALSE(HasFatalFailure());

  TerminalRun run = pc.Checker(c.argument);
  // A key cuts each one-second pause short; the screens of the bait checks
  // and of the exposure are kept as they are reached.
  run.keys = {{std::string(kVersionText), 0, " ", 100},
              {kAllClear, 0, " ", 100},
              {"DONE ...", 0, " ", 100},
              {kAllClear, 0, " ", 100}};
  const TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, c.exitStatus) << result.Describe();
  SCOPED_TRACE(result.Describe());
  const Screen& screen = result.screen;

  if (c.banner.empty()) {
    for (int row = 1; row <= 9; ++row) {
      EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << "row " << row;
    }
  } else {
    ExpectBanner(screen, c.banner);
  }
  for (const Line& line : c.lines) {
    ExpectCentred(screen, line.row, line.text, Attribute(15, 0));
  }
  if (c.alert == Alert::kNone) {
    ExpectFrame(screen, 11, 14, 50, 13, Attribute(15, 2));
    ExpectCentred(screen, 12, kAllClear, Attribute(15, 2));
    // The line below the all-clear box.
    EXPECT_EQ(screen.Cursor(), (ScreenPosition{14, 1}));
  } else {
    ExpectAlert(screen, c.alert, c.alertText);
  }
  EXPECT_EQ(result.bells, c.bells);

  if (c.beforeExposurePasses) {
    ASSERT_GE(result.stepScreens.size(), 3u);
    ExpectBaitsAllClear(result.stepScreens[1], "BEFORE EXPOSURE");
    ExpectBanner(result.stepScreens[2], "Exposing BAIT Files to Any Viruses in Memory ...");
    ExpectFrame(result.stepScreens[2], 7, 30, 15, 9, Attribute(15, 2));
    ExpectText(result.stepScreens[2], 8, 36, "DONE ...", Attribute(15, 2));
  }
  // No capture or debugger script outlives the run: the memory alert comes
  // before any capture, and every other run removed each once compared.
  for (const char* name : {"CBOOT.SEC", "PART.SEC", "GETBOOT.SCR"}) {
    EXPECT_FALSE(pc.Exists("C/GUARD/" + std::string(name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NormalRun, testing::ValuesIn(Cases()), testsupport::CaseName());

}  // namespace
}  // namespace e2e
