#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/case_name.h"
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

  // Runs the debugger in C:\ with a host file or device as standard input,
  // and files no longer than fileBytes when given (the signal of a longer
  // write ignored, so that the write comes back short); a run that has not
  // ended after ten seconds is killed (status -1).
  tooltest::ToolRun RunOnHostInput(const char* inputPath,
                                   std::optional<rlim_t> fileBytes = std::nullopt) const {
    int channel[2];
    tooltest::ToolRun run;
    if (pipe(channel) != 0) {
      return run;
    }
    const pid_t child = fork();
    if (child == 0) {
      const int in = open(inputPath, O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0 || dup2(channel[1], 1) < 0 ||
          chdir(pc_.HostPath("C").c_str()) != 0 || setenv("DOSPC", pc_.Root().c_str(), 1) != 0) {
        _exit(126);
      }
      close(channel[0]);
      if (fileBytes) {
        const rlimit limit{*fileBytes, *fileBytes};
        if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
          _exit(126);
        }
      }
      alarm(10);
      execl(DEBUG_PROGRAM, DEBUG_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(channel[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
      run.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
      run.exitStatus = WEXITSTATUS(status);
    }
    return run;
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
    testsupport::CaseName());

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

// Typed at the console, the end of the input ends the session where it
// comes, and nothing typed after it is read; the output is the prompts and
// the debugger's own lines. Ctrl-D at the start of a line is the terminal's
// end of input.
struct ConsoleEndCase {
  const char* name;
  const char* typed;
  const char* output;
};

std::ostream& operator<<(std::ostream& out, const ConsoleEndCase& c) {
  return out << c.name;
}

class ConsoleInputEnd : public DebugTool, public ::testing::WithParamInterface<ConsoleEndCase> {};

TEST_P(ConsoleInputEnd, EndsTheSessionThere) {
  const ConsoleEndCase& c = GetParam();
  const tooltest::ToolRun run =
      tooltest::RunToolOnTerminal(DEBUG_PROGRAM, pc_.Root(), pc_.HostPath("C"), c.typed);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, ConsoleInputEnd,
    ::testing::Values(ConsoleEndCase{"AtTheCommandPrompt", "rcx\r200\r\x04q\r", "-CX 0000\r\n:-"},
                      ConsoleEndCase{"AtRcxsPrompt", "rcx\r\x04q\r", "-CX 0000\r\n:"}),
    testsupport::CaseName());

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

class RefusedName : public DebugTool, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedName, ShowsTheErrorLineAndLeavesNoNameToWriteTo) {
  // The name before it is dropped too, so that the write makes no file.
  const std::string name = GetParam();
  const tooltest::ToolRun run =
      Run("n GOOD.SEC\r\nl100 2 0 1\r\nrcx\r\n200\r\nn " + name + "\r\nw\r\nq\r\n");

  EXPECT_NE(run.output.find("-n " + name +
                            "\r\n   ^ Error\r\n-w\r\n"
                            "(W)rite error, no destination defined\r\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(FilesOfC(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         ::testing::Values("A<B>C|D.SEC", "A B.SEC", "A\tB.SEC", "A\"B.SEC",
                                           "A+B.SEC", "A,B.SEC", "A;B.SEC", "A=B.SEC", "A[B.SEC",
                                           "A]B.SEC", "A*.SEC", "A?.SEC", "AB:C.SEC", "C::B.SEC",
                                           "\x01"
                                           "AB.SEC",
                                           "AB\x7F.SEC"));

TEST_F(DebugTool, TakesANameWithItsDriveAndTrailingBlanks) {
  const tooltest::ToolRun run = Run("n c:\\DRIVE.SEC  \t\r\nrcx\r\n10\r\nw\r\nq\r\n");

  EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
  EXPECT_EQ(pc_.ReadHostFile("C/DRIVE.SEC"), std::string(0x10, '\0'));
}

TEST_F(DebugTool, ALineLongerThanDosTakesIsAnErrorLine) {
  // 254 characters are the most a DOS input line holds.
  const std::string longest = "rcx" + std::string(251, ' ');
  const tooltest::ToolRun held = Run(longest + "\r\n\r\nq\r\n");
  EXPECT_NE(held.output.find("-" + longest + "\r\nCX 0000\r\n"), std::string::npos) << held.output;

  const tooltest::ToolRun run = Run(longest + " \r\nrcx\r\n\r\nq\r\n");
  // The caret stands under the first character the line lost; the next
  // line is a command of its own.
  EXPECT_EQ(run.output, "-" + longest + "\r\n" + std::string(255, ' ') +
                            "^ Error\r\n-rcx\r\nCX 0000\r\n:\r\n-q\r\n");
  EXPECT_EQ(run.exitStatus, 0);
}

TEST_F(DebugTool, AnEndlessLineEndsTheRunWithAnErrorLine) {
  const tooltest::ToolRun run = RunOnHostInput("/dev/zero");

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output,
            "-" + std::string(254, '\0') + "\r\n" + std::string(255, ' ') + "^ Error\r\n");
}

TEST_F(DebugTool, ReadsAScriptOf64KbAndCutsOneByteLonger) {
  const std::string capture = "n CUT.SEC\nl100 2 0 1\nrcx\n200\nw\n";
  const std::string whole = std::string(65536 - capture.size(), '\n') + capture;
  const tooltest::ToolRun read = Run(whole);
  EXPECT_NE(read.output.find("-w\r\nWriting 0200 bytes\r\n"), std::string::npos);
  EXPECT_EQ(pc_.ReadHostFile("C/CUT.SEC"), Volume().substr(0, 512));
  ASSERT_EQ(unlink(pc_.HostPath("C/CUT.SEC").c_str()), 0);

  // The last byte of the longer script falls past the bound: its line is
  // refused and nothing is written.
  const tooltest::ToolRun cut = Run("\n" + whole);
  EXPECT_EQ(cut.exitStatus, 0);
  const std::string refused = "\r\n-w\r\n  ^ Error\r\n";
  ASSERT_GE(cut.output.size(), refused.size());
  EXPECT_EQ(cut.output.substr(cut.output.size() - refused.size()), refused);
  EXPECT_FALSE(pc_.HostFileExists("C/CUT.SEC"));
}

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

// A write that the disk cuts short leaves no part of the bytes behind,
// which would pass for a capture of other ones.
TEST_F(DebugTool, AWriteCutShortLeavesNoFile) {
  pc_.WriteHostFile("input.txt", "n FOUR.SEC\r\nl100 2 0 4\r\nrcx\r\n800\r\nw\r\nq\r\n");
  const tooltest::ToolRun run = RunOnHostInput(pc_.HostPath("input.txt").c_str(), 1024);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("Writing 0800 bytes\r\nInsufficient space on disk\r\n"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(pc_.HostFileExists("C/FOUR.SEC"));
}

TEST_F(DebugTool, WriteWithoutANameWritesNoFile) {
  const tooltest::ToolRun run = Run("l100 2 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n");

  EXPECT_NE(run.output.find("-w\r\n(W)rite error, no destination defined\r\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(FilesOfC(), std::vector<std::string>{});
}

}  // namespace
