#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/posix/command_tail.h"
#include "program_test_support.h"
#include "support/temp_pc.h"

namespace {

using platformtest::Finished;
using platformtest::RunProgram;

const std::string kProbe = PLATFORM_PROBE_PATH;

class PosixMainTest : public testing::Test {
 protected:
  void SetUp() override { folder_.WriteHostFile("C/GUARD/FILE", ""); }
  testsupport::TempPc folder_;
};

TEST_F(PosixMainTest, StartsInTheDosDirectoryOfTheWorkingDirectory) {
  Finished run =
      RunProgram(kProbe, {"/X", "two words"}, folder_.HostPath("C/GUARD"), folder_.Root());
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.output,
            "drive=2\ncwd=C:\\GUARD\ntail=[ /X two words]\ncomspec=[C:\\DOS\\COMMAND.COM]\n");
  EXPECT_EQ(run.errors, "");
}

TEST_F(PosixMainTest, WithoutDosPcTheMachineIsThePc) {
  char real[PATH_MAX];
  ASSERT_NE(realpath(folder_.HostPath("C/GUARD").c_str(), real), nullptr);
  std::string probeFolder = kProbe.substr(0, kProbe.rfind('/'));
  char realProbeFolder[PATH_MAX];
  ASSERT_NE(realpath(probeFolder.c_str(), realProbeFolder), nullptr);
  Finished run = RunProgram(kProbe, {}, folder_.HostPath("C/GUARD"), std::nullopt);
  EXPECT_EQ(run.status, 7);
  std::string dosFolder = real;
  std::string dosProbeFolder = realProbeFolder;
  for (std::string* text : {&dosFolder, &dosProbeFolder}) {
    for (char& c : *text) {
      c = c == '/' ? '\\' : c;
    }
  }
  EXPECT_EQ(run.output, "drive=2\ncwd=C:" + dosFolder + "\ntail=[]\ncomspec=[C:" + dosProbeFolder +
                            "\\command]\n");
}

TEST_F(PosixMainTest, RefusesToStartOutsideTheDrives) {
  Finished run = RunProgram(kProbe, {}, folder_.Root(), folder_.Root());
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("lies in no drive folder of the PC"), std::string::npos) << run.errors;
}

TEST_F(PosixMainTest, RefusesAPcFolderWithoutPcIni) {
  Finished run = RunProgram(kProbe, {}, folder_.HostPath("C"), folder_.HostPath("C"));
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.errors.find("cannot open " + folder_.HostPath("C/PC.INI")), std::string::npos)
      << run.errors;
}

// A program that could not hold its drive folders, their locks and two more
// descriptors could do none of its work: it refuses to start, saying why,
// rather than fail at its first file. The PC has two drives: 3 standard
// handles (the shell closes every other), 2 folders, 2 locks and 2 more.
TEST_F(PosixMainTest, RefusesToStartWithTooFewDescriptors) {
  struct Case {
    int limit;
    int status;
  };
  constexpr Case kCases[] = {{8, 255}, {9, 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.limit);
    Finished run = RunProgram("/bin/sh",
                              {"-c",
                               "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n " +
                                   std::to_string(c.limit) + " && exec \"$0\"",
                               kProbe},
                              folder_.HostPath("C/GUARD"), folder_.Root());
    EXPECT_EQ(run.status, c.status) << run.errors;
    const bool refused = run.errors.find(
                             ": too many open files: the PC needs 6 more descriptors "
                             "open at once\n") != std::string::npos;
    EXPECT_EQ(refused, c.status == 255) << run.errors;
  }
}

// A fault in PC.INI is told with the line's bytes, its control bytes
// written out rather than sent to the terminal.
TEST_F(PosixMainTest, WritesThePcIniFaultWithItsControlBytesEscaped) {
  folder_.WriteHostFile("PC.INI", "[drives]\nC = C\n[dri\x1B[2Jves]\n");
  Finished run = RunProgram(kProbe, {}, folder_.HostPath("C/GUARD"), folder_.Root());
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.errors.find("PC.INI: line 3: unknown section [dri\\x1B[2Jves]\n"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find('\x1B'), std::string::npos) << run.errors;
}

// The checker refuses, before anything runs, a PC whose captures could not
// read a sector: the reason names the source as PC.INI gives it.
TEST(CheckerStart, RefusesAPcWhoseSectorSourcesCannotDeliverAFirstSector) {
  struct Case {
    const char* sources;
    const char* file;  // written with 20,000 bytes; nullptr: none
    const char* named;
    const char* reason;
  };
  constexpr Case kCases[] = {
      {"[sectors]\nC = gone.disk@63\n", nullptr, "[sectors] C = %/gone.disk@63", "missing"},
      {"[disks]\n80 = hd0.disk@63\n", "hd0.disk", "[disks] 80 = %/hd0.disk@63",
       "holds 0 of the 512 bytes of its first sector"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sources);
    testsupport::TempPc pc(std::string("[drives]\nC = C\n") + c.sources);
    if (c.file != nullptr) {
      pc.WriteHostFile(c.file, std::string(20'000, '\0'));
    }
    std::string named = c.named;
    named.replace(named.find('%'), 1, pc.Root());
    Finished run = RunProgram(CHECKER_PATH, {"/CREATE"}, pc.HostPath("C"), pc.Root());
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors,
              "baitward: the PC in DOSPC cannot be used: " + named + ": " + c.reason + "\n");
    EXPECT_FALSE(pc.HostFileExists("C/GETBOOT.SCR"));
  }
}

TEST(CommandTail, JoinsArgumentsAndSplitsBackIntoOne) {
  struct Case {
    std::vector<const char*> argv;
    std::string_view tail;
    std::optional<std::string_view> argument;
  };
  const Case kCases[] = {
      {{"prog"}, "", std::nullopt},
      {{"prog", "/?"}, " /?", "/?"},
      {{"prog", "/C", "DIR", "X"}, " /C DIR X", "/C DIR X"},
      {{"prog", " lead"}, "  lead", " lead"},
      {{"prog", ""}, " ", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tail);
    std::string tail =
        platform::posix::CommandTailFromArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(tail, c.tail);
    EXPECT_EQ(platform::posix::ArgumentForCommandTail(tail), c.argument);
  }
}

}  // namespace
