#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "support/temp_pc.h"
#include "tool_process.h"

namespace {

// Drive C: reads its logical sectors from c.vol; D: is a folder without
// sectors; there is no drive F: at all.
constexpr std::string_view kPcIni =
    "[drives]\nC = C\nD = D\n"
    "[sectors]\nC = c.vol\n"
    "[bios]\nmemory = 640\n"
    "[environment]\nCOMSPEC = C:\\DOS\\COMMAND.COM\n";

constexpr int kVolumeSectors = 4;

// Every sector of the volume holds bytes of its own, so a load from the
// wrong sector or into the wrong place shows.
std::string Volume() {
  std::string bytes(kVolumeSectors * 512, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i / 512) * 61 + i * 7 + 1);
  }
  return bytes;
}

class DebugTool : public ::testing::Test {
 protected:
  DebugTool() : pc_(kPcIni) { pc_.WriteHostFile("c.vol", Volume()); }

  // Runs the debugger in C:\ with the given standard input.
  tooltest::ToolRun Run(std::string_view input) const {
    return tooltest::RunTool(DEBUG_PROGRAM, pc_.Root(), pc_.HostPath("C"), input);
  }

  // The file names the run left in C:\.
  std::vector<std::string> FilesOfC() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pc_.HostPath("C"))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  testsupport::TempPc pc_;
};

struct ScriptCase {
  const char* name;
  const char* input;
};

std::ostream& operator<<(std::ostream& out, const ScriptCase& c) {
  return out << c.name;
}

class CaptureScript : public DebugTool, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(CaptureScript, WritesTheBootSectorOfDriveC) {
  const tooltest::ToolRun run = Run(GetParam().input);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("Writing 0200 bytes\r\n"), std::string::npos) << run.output;
  ASSERT_TRUE(pc_.HostFileExists("C/CBOOT.SEC"));
  EXPECT_EQ(pc_.ReadHostFile("C/CBOOT.SEC"), Volume().substr(0, 512));
}

INSTANTIATE_TEST_SUITE_P(
    LineEndsCaseAndSeparators, CaptureScript,
    ::testing::Values(
        ScriptCase{"CrLf", "n CBOOT.SEC\r\nl100 2 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n"},
        ScriptCase{"LfOnly", "n CBOOT.SEC\nl100 2 0 1\nrcx\n200\nw\nq\n"},
        ScriptCase{"CrOnly", "n CBOOT.SEC\rl100 2 0 1\rrcx\r200\rw\rq\r"},
        ScriptCase{"UpperCaseBlanksAndCommas",
                   "  N  CBOOT.SEC\r\nL 100,2, 0\t1\r\nR CX\r\n 200 \r\n\r\nW\r\nQ\r\n"},
        ScriptCase{"EndOfInputWithoutQuit", "n CBOOT.SEC\r\nl100 2 0 1\r\nrcx\r\n200\r\nw"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebugTool, ShowsTheTranscriptOfTheCaptureScript) {
  const tooltest::ToolRun run = Run("n CBOOT.SEC\r\nl100 2 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n");

  EXPECT_EQ(run.output,
            "-n CBOOT.SEC\r\n-l100 2 0 1\r\n-rcx\r\nCX 0000\r\n:200\r\n-w\r\n"
            "Writing 0200 bytes\r\n-q\r\n");
}

TEST_F(DebugTool, TypedAtTheConsoleShowsPromptsAndNoEcho) {
  // Enter sends CR, which the terminal hands on as LF; with echo off the
  // output is the debugger's own.
  const tooltest::ToolRun run = tooltest::RunToolOnTerminal(
      DEBUG_PROGRAM, pc_.Root(), pc_.HostPath("C"), "n cboot.sec\rl100 2 0 1\rrcx\r200\rz\rw\rq\r");

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "---CX 0000\r\n:- ^ Error\r\n-Writing 0200 bytes\r\n-");
  EXPECT_EQ(pc_.ReadHostFile("C/CBOOT.SEC"), Volume().substr(0, 512));
}

TEST_F(DebugTool, LoadsSeveralSectorsFromAnySectorToAnyAddress) {
  const tooltest::ToolRun run = Run("n TWO.SEC\r\nl 300 2 1 2\r\nrcx\r\n400\r\nw 300\r\nq\r\n");

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(pc_.ReadHostFile("C/TWO.SEC"), Volume().substr(512, 1024));
}

TEST_F(DebugTool, RcxShowsTheValueAndAnEmptyLineKeepsIt) {
  const tooltest::ToolRun run = Run("n KEEP.SEC\r\nrcx\r\n1f\r\nrcx\r\n\r\nw\r\nq\r\n");

  EXPECT_NE(run.output.find("-rcx\r\nCX 001F\r\n:\r\n"), std::string::npos) << run.output;
  // Nothing was loaded: the bytes come from the zeroed work area.
  EXPECT_EQ(pc_.ReadHostFile("C/KEEP.SEC"), std::string(0x1F, '\0'));
}

TEST_F(DebugTool, RcxRefusesABadValueAndKeepsCx) {
  const tooltest::ToolRun run = Run("rcx\r\n10\r\nrcx\r\n12345\r\nrcx\r\nq\r\n");

  EXPECT_NE(run.output.find(":12345\r\n ^ Error\r\n-rcx\r\nCX 0010\r\n"), std::string::npos)
      << run.output;
}

struct BadLine {
  const char* line;
  std::size_t column;  // of the character the caret stands under
};

class BadCommand : public DebugTool, public ::testing::WithParamInterface<BadLine> {};

std::ostream& operator<<(std::ostream& out, const BadLine& c) {
  return out << '"' << c.line << '"';
}

TEST_P(BadCommand, ShowsTheErrorLineUnderTheFault) {
  const std::string line = GetParam().line;
  const tooltest::ToolRun run = Run("n BAD.SEC\r\n" + line + "\r\nq\r\n");

  // One column in, for the prompt the line is shown after.
  const std::string expected =
      "-" + line + "\r\n" + std::string(GetParam().column + 1, ' ') + "^ Error\r\n-q\r\n";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(pc_.HostFileExists("C/BAD.SEC"));
}

INSTANTIATE_TEST_SUITE_P(Lines, BadCommand,
                         ::testing::Values(BadLine{"x", 0}, BadLine{"   z 100", 3},
                                           BadLine{"l100 2 0 g", 9}, BadLine{"l100 2 0", 8},
                                           BadLine{"l", 1}, BadLine{"l100 2 0 81", 9},
                                           BadLine{"l100 2 0 0", 9}, BadLine{"l FFF0 2 0 1", 11},
                                           BadLine{"l100 1A 0 1", 5}, BadLine{"l100 2 0 1 5", 11},
                                           BadLine{"l10000 2 0 1", 1}, BadLine{"rax", 1},
                                           BadLine{"r", 1}, BadLine{"rcx 5", 4},
                                           BadLine{"q now", 2}, BadLine{"w 100 2 0 1", 6}));

struct MissingSource {
  const char* driveNumber;
  const char* message;
};

class DriveWithoutSectors : public DebugTool,
                            public ::testing::WithParamInterface<MissingSource> {};

std::ostream& operator<<(std::ostream& out, const MissingSource& c) {
  return out << "drive " << c.driveNumber;
}

TEST_P(DriveWithoutSectors, GivesTheDiskErrorAndLoadsNothing) {
  // The load of C: fills the work area first, so that a failed load that
  // changed any byte of it would show in the file; the load after it, to
  // another address, lets the write go ahead.
  const tooltest::ToolRun run =
      Run(std::string("n SAME.SEC\r\nl100 2 0 1\r\nl100 ") + GetParam().driveNumber +
          " 0 1\r\nl300 2 1 1\r\nrcx\r\n200\r\nw\r\nq\r\n");

  EXPECT_NE(run.output.find(std::string(GetParam().message) + "\r\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(pc_.ReadHostFile("C/SAME.SEC"), Volume().substr(0, 512));
}

INSTANTIATE_TEST_SUITE_P(Drives, DriveWithoutSectors,
                         ::testing::Values(MissingSource{"3", "Disk error reading drive D"},
                                           MissingSource{"5", "Disk error reading drive F"},
                                           MissingSource{"0", "Disk error reading drive A"}));

TEST_F(DebugTool, ALoadWithoutSectorsLeavesTheCaptureFileAlone) {
  pc_.WriteHostFile("C/DBOOT.SEC", "earlier capture");
  const tooltest::ToolRun run = Run("n DBOOT.SEC\r\nl100 3 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n");

  EXPECT_NE(run.output.find("Disk error reading drive D\r\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("(W)rite refused, the last load failed\r\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(pc_.ReadHostFile("C/DBOOT.SEC"), "earlier capture");
}

TEST_F(DebugTool, ALoadWithoutSectorsWritesNoNewFile) {
  const tooltest::ToolRun run = Run("n DBOOT.SEC\r\nl100 3 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n");

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(pc_.HostFileExists("C/DBOOT.SEC"));
}

TEST_F(DebugTool, WriteWithoutANameWritesNoFile) {
  const tooltest::ToolRun run = Run("l100 2 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n");

  EXPECT_NE(run.output.find("-w\r\n(W)rite error, no destination defined\r\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(FilesOfC(), std::vector<std::string>{});
}

}  // namespace
