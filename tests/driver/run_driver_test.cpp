#include "driver/run_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/fake_services.h"
#include "support/temp_pc.h"

namespace {

using testsupport::FakeServices;

// Home C:\GUARD, shell C:\DOS, no boot sector, 640 KB, five bait programs.
constexpr std::string_view kSettings =
    "C:\\GUARD\r\nC:\\DOS\r\n0\r\n640\r\n"
    "BAIT1.COM,40\r\nBAIT2.COM,41\r\nBAIT3.COM,42\r\nBAIT4.COM,43\r\nBAIT5.COM,44\r\n";

// What a run left when it ended, kept in a file by the ending child process.
struct EndOfRun {
  std::vector<platform::Cell> cells;  // 25 x 80, row by row
  int cursorRow = 0;
  int cursorColumn = 0;
  int textAttribute = 0;
  // One line a wait: its ticks, a blank, then the title row of the screen.
  std::vector<std::string> waits;
  std::vector<std::string> commands;  // the command lines run, in order
  std::string standardOutput;

  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      text +=
          static_cast<char>(cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)].character);
    }
    return text;
  }
  const platform::Cell& CellAt(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool Mentions(const std::string& line, std::string_view part) {
  return line.find(part) != std::string::npos;
}

// Each wait as its ticks and the banner title on row 2, columns 12 to 66.
std::vector<std::string> WaitsWithTitles(const std::vector<std::string>& waits) {
  std::vector<std::string> titled;
  for (const std::string& wait : waits) {
    const std::size_t blank = wait.find(' ');
    std::string title = wait.substr(blank + 1).substr(11, 55);
    const std::size_t first = title.find_first_not_of(' ');
    title = first == std::string::npos
                ? ""
                : title.substr(first, title.find_last_not_of(' ') + 1 - first);
    titled.push_back(wait.substr(0, blank) + " " + title);
  }
  return titled;
}

class RunDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    console::state = {};
    folder_.WriteHostFile("C/GUARD/FILELIST.INI", kSettings);
    // A command processor that notes each command line and stands in for a
    // partition tool on a PC without a hard disk (an empty PART.SEC): no
    // capture tool or bait program ever changes a file, so every check of a
    // freshly built set passes.
    WriteCommandProcessor("case \"$*\" in *GETPART*) : >PART.SEC ;; esac\n");
    folder_.WriteHostFile("C/GUARD/GETPART.EXE", "");
    // The checker's own head is compared too, and an empty one never passes.
    folder_.WriteHostFile("C/GUARD/BAITWARD.EXE", "MZ checker");
    for (int bait = 1; bait <= 5; ++bait) {
      folder_.WriteHostFile("C/GUARD/BAIT" + std::to_string(bait) + ".COM",
                            std::string(static_cast<std::size_t>(39 + bait), 'A' + bait));
    }
  }

  // The command processor: it logs its command line, then runs shellLines.
  void WriteCommandProcessor(std::string_view shellLines) const {
    folder_.WriteHostFile("C/DOS/COMMAND.COM", "#!/bin/sh\necho \"$*\" >>'" +
                                                   folder_.HostPath("commands.log") + "'\n" +
                                                   std::string(shellLines));
    ::chmod(folder_.HostPath("C/DOS/COMMAND.COM").c_str(), 0755);
  }

  // Runs the checker with a command tail in a child process; the child
  // records how the run ended. Keys are pressed before the run starts.
  void Run(std::string_view tail, int status, int keys = 0) {
    ::unlink(folder_.HostPath("screen.bin").c_str());
    ::unlink(folder_.HostPath("commands.log").c_str());
    std::unique_ptr<platform::Services> inner = folder_.Start("C:\\GUARD");
    FakeServices pc(inner.get());
    pc.commandTail = std::string(tail);
    pc.memoryKb = memoryKb_;
    for (int key = 0; key < keys; ++key) {
      pc.PressKey(FakeServices::Key(' ', 0x39));
    }
    const testsupport::TempPc& folder = folder_;
    pc.onExit = [&folder](const FakeServices& fake, std::uint8_t) {
      std::string screen;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          screen += static_cast<char>(fake.CellAt(row, column).character);
          screen += static_cast<char>(fake.CellAt(row, column).attribute);
        }
      }
      screen += static_cast<char>(fake.CursorRow());
      screen += static_cast<char>(fake.CursorColumn());
      screen += static_cast<char>(fake.TextAttribute());
      folder.WriteHostFile("screen.bin", screen);
      std::string waits;
      for (const FakeServices::Wait& wait : fake.Waits()) {
        waits += std::to_string(wait.requestedTicks) + " " + wait.screenText.substr(80, 80) + "\n";
      }
      folder.WriteHostFile("waits.txt", waits);
      folder.WriteHostFile("stdout.txt", fake.StandardOutput());
    };
    EXPECT_EXIT(driver::RunBaitWard(pc), testing::ExitedWithCode(status), "")
        << "tail [" << tail << "]";
  }

  EndOfRun Ended() const {
    EndOfRun end;
    const std::string screen = folder_.ReadHostFile("screen.bin");
    if (screen.size() != 4003) {
      ADD_FAILURE() << "the run left no screen";
      end.cells.resize(2000);
      return end;
    }
    for (std::size_t cell = 0; cell < 2000; ++cell) {
      end.cells.push_back({static_cast<std::uint8_t>(screen[2 * cell]),
                           static_cast<std::uint8_t>(screen[2 * cell + 1])});
    }
    end.cursorRow = static_cast<std::uint8_t>(screen[4000]);
    end.cursorColumn = static_cast<std::uint8_t>(screen[4001]);
    end.textAttribute = static_cast<std::uint8_t>(screen[4002]);
    end.waits = Lines(folder_.ReadHostFile("waits.txt"));
    end.commands = Lines(folder_.ReadHostFile("commands.log"));
    end.standardOutput = folder_.ReadHostFile("stdout.txt");
    return end;
  }

  bool Exists(std::string_view guardFile) const {
    return folder_.HostFileExists("C/GUARD/" + std::string(guardFile));
  }

  testsupport::TempPc folder_;
  std::uint16_t memoryKb_ = 640;
};

void ExpectPromptBelowTheFrame(const EndOfRun& end) {
  EXPECT_EQ(end.cursorRow, 16);
  EXPECT_EQ(end.cursorColumn, 1);
  EXPECT_EQ(end.textAttribute, 0x0F);
}

TEST_F(RunDriverTest, HelpSwitchesShowTheHelpScreenAndEndWithZero) {
  for (const char* tail : {"/?", "/H", "/h", "   /?"}) {
    SCOPED_TRACE(tail);
    Run(tail, 0);
    const EndOfRun end = Ended();
    EXPECT_EQ(end.RowText(7).substr(28, 22), "The correct syntax is:");
    EXPECT_EQ(end.RowText(3).substr(11, 26), " BaitWard \xFB Version 1.05a ");
    EXPECT_EQ(end.RowText(3).substr(56, 11), " (14/12/94)");
    EXPECT_EQ(end.CellAt(1, 5).character, 213);
    EXPECT_EQ(end.CellAt(15, 76).character, 190);
    ExpectPromptBelowTheFrame(end);
    EXPECT_FALSE(Exists("PART.CHK"));
  }
}

TEST_F(RunDriverTest, CreateBuildsEveryFingerprintAndLeavesTheBlueBox) {
  Run("/create", 0);
  const EndOfRun end = Ended();
  for (const char* file :
       {"PART.CHK", "COMMAND.CHK", "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK"}) {
    EXPECT_TRUE(Exists(file)) << file;
  }

  EXPECT_EQ(end.RowText(10).substr(13, 52), "\xD5" + std::string(50, '\xCD') + "\xB8");
  EXPECT_EQ(end.RowText(11).substr(13, 52),
            "\xB3          ! Created Fingerprint Files !           \xB3");
  EXPECT_EQ(end.RowText(12).substr(13, 52), "\xD4" + std::string(50, '\xCD') + "\xBE");
  for (int row = 10; row <= 12; ++row) {
    for (int column = 14; column <= 65; ++column) {
      EXPECT_EQ(end.CellAt(row, column).attribute, 0x1F) << row << "," << column;
    }
    EXPECT_EQ(end.CellAt(row, 13).attribute, 0x07) << row;
    EXPECT_EQ(end.CellAt(row, 66).attribute, 0x07) << row;
  }
  EXPECT_EQ(end.cursorRow, 12);
  EXPECT_EQ(end.cursorColumn, 1);
  EXPECT_EQ(end.textAttribute, 0x1F);
  EXPECT_TRUE(end.waits.empty());
}

// The user is told above the box when the fingerprint holds no partition
// table because the BIOS reports no hard disk (an empty PART.SEC); the prompt
// still comes back below the box, in white on blue. A tool that left no
// PART.SEC did not read the disk: that ends in the report, with no notice and
// no box, and leaves no fingerprint that would pass.
TEST_F(RunDriverTest, CreateSaysWhenNoPartitionTableWasFound) {
  const std::string notice = "! No PARTITION Table Found: None Is Protected !";
  struct Case {
    const char* name;
    const char* tool;  // what the partition tool does, as shell lines
    int status;
    bool told;
  };
  constexpr Case kCases[] = {
      {"NoHardDisk", ": >PART.SEC", 0, true},
      {"MasterBootRecord", "printf 'MBR' >PART.SEC", 0, false},
      {"ToolWroteNothing", ":", 255, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ::unlink(folder_.HostPath("C/GUARD/PART.CHK").c_str());
    WriteCommandProcessor("case \"$*\" in *GETPART*) " + std::string(c.tool) + " ;; esac\n");
    Run("/CREATE", c.status);
    const EndOfRun end = Ended();
    EXPECT_EQ(end.RowText(8).find(notice) != std::string::npos, c.told) << end.RowText(8);
    if (c.told) {
      EXPECT_EQ(end.RowText(8).substr(15, notice.size()), notice);
      EXPECT_EQ(end.CellAt(8, 16).attribute, 0x4F);
    }
    EXPECT_FALSE(Exists("PART.SEC"));
    if (c.status != 0) {
      EXPECT_NE(end.standardOutput.find("File not found"), std::string::npos) << end.standardOutput;
      EXPECT_EQ(end.RowText(11).find("Created"), std::string::npos) << end.RowText(11);
      EXPECT_FALSE(Exists("PART.CHK"));
      continue;
    }
    EXPECT_EQ(end.RowText(11).substr(24, 29), "! Created Fingerprint Files !");
    EXPECT_EQ(end.cursorRow, 12);
    EXPECT_EQ(end.cursorColumn, 1);
    EXPECT_EQ(end.textAttribute, 0x1F);
  }
}

// A partition tool that is not in the home directory did not run: every
// mode that captures ends in the report before it runs anything.
TEST_F(RunDriverTest, APartitionToolMissingFromHomeEndsTheRunBeforeItRuns) {
  ::unlink(folder_.HostPath("C/GUARD/GETPART.EXE").c_str());
  for (const char* tail : {"/CREATE", ""}) {
    SCOPED_TRACE(tail);
    Run(tail, 255, 1);
    const EndOfRun end = Ended();
    EXPECT_NE(end.standardOutput.find("File not found"), std::string::npos) << end.standardOutput;
    EXPECT_TRUE(end.commands.empty()) << end.commands.front();
    EXPECT_FALSE(Exists("PART.CHK"));
  }
}

TEST_F(RunDriverTest, NoExpChecksTheBaitFilesAloneAndEndsWithZero) {
  Run("/CREATE", 0);
  Run(" /noexp", 0);
  const EndOfRun end = Ended();
  EXPECT_NE(end.RowText(2).find("NO EXPOSURE OPTION SELECTED"), std::string::npos)
      << end.RowText(2);
  ExpectPromptBelowTheFrame(end);
  const std::vector<std::string> expected = {"18 NO EXPOSURE OPTION SELECTED",
                                             "18 NO EXPOSURE OPTION SELECTED"};
  EXPECT_EQ(WaitsWithTitles(end.waits), expected);
  EXPECT_TRUE(end.commands.empty()) << end.commands.front();
}

TEST_F(RunDriverTest, NoExpRunsNoGuardAndNoOtherCheck) {
  Run("/NOEXP", 5);
  EXPECT_TRUE(Ended().commands.empty());
  EXPECT_FALSE(Exists("PART.CHK"));
  EXPECT_FALSE(Exists("PART.SEC"));
  EXPECT_FALSE(Exists("COMMAND.CHK"));
}

// Anything but the four switches, taken whole, is the normal run: the guard
// rebuilds the missing fingerprints after a key, every check passes, and the
// run ends on the bait check after exposure and a one-second pause.
TEST_F(RunDriverTest, NormalRunGoesThroughEveryStep) {
  for (const char* tail : {"", "/CREATE ", "/CREATE /NOEXP", "/X", "NOEXP"}) {
    SCOPED_TRACE(tail);
    for (const char* file :
         {"PART.CHK", "COMMAND.CHK", "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK", "PART.SEC"}) {
      ::unlink(folder_.HostPath("C/GUARD/" + std::string(file)).c_str());
    }
    Run(tail, 0, 1);
    const EndOfRun end = Ended();
    EXPECT_NE(end.RowText(2).find("AFTER EXPOSURE"), std::string::npos) << end.RowText(2);
    // The partition tool found no hard disk: this PC has no partition table,
    // its fingerprint is empty, and the capture is gone once compared.
    EXPECT_FALSE(Exists("PART.SEC"));
    EXPECT_TRUE(Exists("PART.CHK"));
    EXPECT_TRUE(Exists("FILECHK1.CHK"));
    ExpectPromptBelowTheFrame(end);

    // Every check that passes pauses a second under its own banner, so the
    // waits show the order of the steps; the last is the run's own pause.
    const std::vector<std::string> steps = {
        "18 Checking BOOT Sector and PARTITION Table ...",
        "18 Checking COMMAND.COM and BAITWARD.EXE ...",
        "18 BEFORE EXPOSURE",
        "18 Exposing BAIT Files to Any Viruses in Memory ...",
        "18 AFTER EXPOSURE",
        "18 AFTER EXPOSURE",
    };
    const std::vector<std::string> waits = WaitsWithTitles(end.waits);
    ASSERT_GE(waits.size(), steps.size());
    EXPECT_EQ(std::vector<std::string>(waits.end() - 6, waits.end()), steps);

    // The partition table is captured before the bait programs run and once
    // more after the last, and each bait program runs once, in the order of
    // the settings.
    std::vector<std::string> baitRuns;
    std::size_t capturesBefore = 0;
    std::size_t capturesAfter = 0;
    for (std::size_t line = 0; line < end.commands.size(); ++line) {
      if (Mentions(end.commands[line], "GETPART")) {
        ++(baitRuns.empty() ? capturesBefore : capturesAfter);
        EXPECT_TRUE(baitRuns.empty() || baitRuns.size() == 5) << end.commands[line];
      }
      if (Mentions(end.commands[line], "BAIT")) {
        baitRuns.push_back(end.commands[line]);
      }
    }
    ASSERT_EQ(baitRuns.size(), 5u);
    EXPECT_GT(capturesBefore, 0u);
    EXPECT_EQ(capturesAfter, 1u);
    EXPECT_TRUE(Mentions(end.commands.back(), "GETPART")) << end.commands.back();
    for (std::size_t bait = 0; bait < 5; ++bait) {
      EXPECT_TRUE(Mentions(baitRuns[bait], "BAIT" + std::to_string(bait + 1) + ".COM"))
          << baitRuns[bait];
    }
  }
}

TEST_F(RunDriverTest, MemorySizeIsCheckedBeforeTheBootCheck) {
  Run("/CREATE", 0);
  memoryKb_ = 639;
  Run("", 6);
  EXPECT_TRUE(Ended().commands.empty()) << Ended().commands.front();
  Run("/NOEXP", 0);
}

TEST_F(RunDriverTest, MissingFingerprintsAreRebuiltBeforeTheMemoryCheck) {
  memoryKb_ = 639;
  Run("", 6, 1);
  EXPECT_TRUE(Exists("FILECHK1.CHK"));
  EXPECT_TRUE(Exists("PART.CHK"));
  // Only the builder's two captures of the partition table; the check
  // never ran.
  const std::vector<std::string> commands = Ended().commands;
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                          [](const std::string& line) { return Mentions(line, "GETPART"); }),
            2);
  for (const std::string& wait : WaitsWithTitles(Ended().waits)) {
    EXPECT_FALSE(Mentions(wait, "Checking")) << wait;
  }
}

TEST_F(RunDriverTest, EveryModeReadsTheSettingsFirst) {
  ::unlink(folder_.HostPath("C/GUARD/FILELIST.INI").c_str());
  for (const char* tail : {"/?", "/CREATE", "/NOEXP", ""}) {
    SCOPED_TRACE(tail);
    Run(tail, 255);
    EXPECT_NE(Ended().standardOutput.find("File not found"), std::string::npos);
    EXPECT_FALSE(Exists("PART.CHK"));
  }
}

// A drive code outside 0 to 4 would protect no boot sector and say nothing:
// every mode ends in the report before it does anything else.
TEST_F(RunDriverTest, ADriveCodeOutsideNoneToFEndsEveryModeAtStart) {
  for (const char* code : {"5", "-1"}) {
    folder_.WriteHostFile("C/GUARD/FILELIST.INI",
                          "C:\\GUARD\r\nC:\\DOS\r\n" + std::string(code) +
                              "\r\n640\r\nBAIT1.COM,40\r\nBAIT2.COM,41\r\nBAIT3.COM,42\r\n"
                              "BAIT4.COM,43\r\nBAIT5.COM,44\r\n");
    for (const char* tail : {"/?", "/CREATE", "/NOEXP", ""}) {
      SCOPED_TRACE(testing::Message() << "topDrive " << code << ", tail " << tail);
      Run(tail, 255);
      EXPECT_NE(Ended().standardOutput.find("Illegal function call"), std::string::npos)
          << Ended().standardOutput;
      EXPECT_TRUE(Ended().commands.empty());
      EXPECT_FALSE(Exists("PART.CHK"));
    }
  }
}

TEST_F(RunDriverTest, AHomeDirectoryThatCannotBeEnteredEndsTheRun) {
  folder_.WriteHostFile("C/GUARD/FILELIST.INI",
                        "C:\\NOWHERE\r\nC:\\DOS\r\n0\r\n640\r\n"
                        "B1,1\r\nB2,1\r\nB3,1\r\nB4,1\r\nB5,1\r\n");
  Run("/?", 255);
  const EndOfRun end = Ended();
  EXPECT_NE(end.standardOutput.find("Path not found"), std::string::npos) << end.standardOutput;
  EXPECT_EQ(end.RowText(7), std::string(80, ' '));
}

}  // namespace
