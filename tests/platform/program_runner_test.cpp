#include "platform/posix/program_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/posix/posix_services.h"
#include "support/temp_pc.h"

namespace {

namespace fs = std::filesystem;

const std::string kProbe = PLATFORM_PROBE_PATH;

class ExecuteTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string probeFolder = kProbe.substr(0, kProbe.rfind('/'));
    folder_.WriteHostFile("PC.INI", "[drives]\nC = C\nP = " + probeFolder + "\n");
    Script("C/DOS/EXIT.COM", "exit \"$1\"");
    Script("C/TOOLS/GROUP.COM",
           "set -- $(cat /proc/$$/stat); printf '%s %s' \"$1\" \"$5\" > \"$DOSPC/group.txt\"");
    Script("C/TOOLS/RECORD.COM",
           "printf '%s|%s|%s|%s' \"$#\" \"$1\" \"$(pwd)\" \"$DOSPC\" > \"$DOSPC/record.txt\"");
    folder_.WriteHostFile("C/DOS/PLAIN.COM", "#!/bin/sh\nexit 0\n");
    folder_.WriteHostFile("C/DOS/GARBAGE.EXE", "MZ not a host program");
    chmod(folder_.HostPath("C/DOS/GARBAGE.EXE").c_str(), 0755);
    folder_.WriteHostFile("C/DOS/SUB.COM/X", "");
    pc_ = folder_.Start("C:\\WORK");
  }

  void Script(std::string_view relative, std::string_view body) {
    folder_.WriteHostFile(relative, "#!/bin/sh\n" + std::string(body) + "\n");
    chmod(folder_.HostPath(relative).c_str(), 0755);
  }

  std::string RealHostPath(std::string_view relative) {
    char real[PATH_MAX];
    return realpath(folder_.HostPath(relative).c_str(), real) != nullptr ? real : "";
  }

  testsupport::TempPc folder_;
  std::unique_ptr<platform::Services> pc_;
};

TEST_F(ExecuteTest, ReturnsTheChildsExitCode) {
  for (int code : {0, 7, 255}) {
    SCOPED_TRACE(code);
    platform::DosResult<std::uint8_t> ran = pc_->Execute("C:\\DOS\\EXIT.COM", std::to_string(code));
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(ran.value, code);
  }
}

TEST_F(ExecuteTest, ChildStartsInTheCurrentDirectoryAndOnTheSamePc) {
  ASSERT_TRUE(pc_->Execute("c:\\tools\\record.com", " /C one two").ok());
  EXPECT_EQ(folder_.ReadHostFile("record.txt"),
            "1|/C one two|" + RealHostPath("C/WORK") + "|" + folder_.Root());

  ASSERT_EQ(pc_->SetCurrentDirectory("\\DOS"), 0);
  ASSERT_TRUE(pc_->Execute("\\TOOLS\\RECORD.COM", "").ok());
  EXPECT_EQ(folder_.ReadHostFile("record.txt"),
            "0||" + RealHostPath("C/DOS") + "|" + folder_.Root());
}

// An abnormal end of the parent ends the child's group, and with it all
// that the child started; the parent's own group is never part of it.
TEST_F(ExecuteTest, ChildRunsInAProcessGroupOfItsOwn) {
  ASSERT_TRUE(pc_->Execute("C:\\TOOLS\\GROUP.COM", "").ok());
  std::istringstream ids(folder_.ReadHostFile("group.txt"));
  long pid = 0;
  long group = 0;
  ASSERT_TRUE(ids >> pid >> group) << folder_.ReadHostFile("group.txt");
  EXPECT_EQ(group, pid);
  EXPECT_NE(group, static_cast<long>(getpgrp()));
}

TEST_F(ExecuteTest, TailsSurviveTheRoundTripThroughAChild) {
  for (std::string_view tail : {"", " /C DIR > NUL", "   three blanks", " "}) {
    SCOPED_TRACE(tail);
    testing::internal::CaptureStdout();
    platform::DosResult<std::uint8_t> ran = pc_->Execute("P:\\platform_probe", tail);
    std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(ran.value, 7);
    EXPECT_NE(output.find("tail=[" + std::string(tail) + "]\n"), std::string::npos) << output;
    EXPECT_NE(output.find("cwd=C:\\WORK\n"), std::string::npos) << output;
  }
}

// The folder the program starts in is opened beneath the drive's folder when
// it starts: a current directory that has since become a link out of the
// drive is not entered, and the program does not run.
TEST_F(ExecuteTest, ACurrentDirectoryTurnedIntoALinkOutIsNotEntered) {
  folder_.WriteHostFile("OUTSIDE/X", "");
  ASSERT_EQ(rename(folder_.HostPath("C/WORK").c_str(), folder_.HostPath("C/MOVED").c_str()), 0);
  ASSERT_EQ(symlink(folder_.HostPath("OUTSIDE").c_str(), folder_.HostPath("C/WORK").c_str()), 0);
  const platform::DosResult<std::uint8_t> ran = pc_->Execute("C:\\TOOLS\\RECORD.COM", "");
  EXPECT_EQ(ran.error, platform::kAccessDenied);
  EXPECT_EQ(folder_.ReadHostFile("record.txt"), "") << "the program ran";
}

// A program that is no script is started from its descriptor without
// keeping it: only a script's interpreter needs it open.
TEST_F(ExecuteTest, AProgramKeepsNoDescriptorOfItsOwnFile) {
  testing::internal::CaptureStdout();
  const platform::DosResult<std::uint8_t> ran = pc_->Execute("P:\\platform_probe", " /OWN");
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ran.ok());
  EXPECT_NE(output.find("ownFileOpen=no\n"), std::string::npos) << output;
}

// The child dies with the program that started it even when that is killed
// outright, which leaves no time to end it: a keeper process, which adopts
// the orphans below it, sees it end of SIGKILL at once.
TEST_F(ExecuteTest, ChildDiesWithAParentKilledOutright) {
  Script("C/TOOLS/SLEEPER.COM",
         "echo $$ > \"$DOSPC/sleeper.new\"; mv \"$DOSPC/sleeper.new\" \"$DOSPC/sleeper\"; exec "
         "sleep 30");
  const pid_t keeper = fork();
  if (keeper == 0) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t parent = fork();
    if (parent == 0) {
      static_cast<void>(pc_->Execute("C:\\TOOLS\\SLEEPER.COM", ""));
      _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(folder_.HostPath("sleeper")) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    // The sleeper, adopted here, must be gone well before its 30 seconds.
    int status = 0;
    pid_t ended = 0;
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
      ended = waitpid(-1, &status, WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == 0) {
      const pid_t sleeper = std::atoi(folder_.ReadHostFile("sleeper").c_str());
      if (sleeper > 0) {
        kill(sleeper, SIGKILL);
      }
    }
    _exit(ended > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(keeper, &status, 0), keeper);
  ASSERT_TRUE(fs::exists(folder_.HostPath("sleeper"))) << "the child never started";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child outlived its parent, or did not die of SIGKILL";
}

TEST_F(ExecuteTest, RefusedStartsGiveDosCodes) {
  chmod(folder_.HostPath("C/DOS/PLAIN.COM").c_str(), 0644);
  struct Case {
    std::string_view program;
    platform::DosError error;
  };
  constexpr Case kCases[] = {
      {"C:\\DOS\\MISSING.COM", platform::kFileNotFound},
      {"C:\\NONE\\EXIT.COM", platform::kPathNotFound},
      {"E:\\EXIT.COM", platform::kInvalidDrive},
      {"C:\\DOS\\SUB.COM", platform::kAccessDenied},
      {"C:\\DOS\\PLAIN.COM", platform::kAccessDenied},
      {"C:\\DOS\\GARBAGE.EXE", platform::kBadFormat},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(pc_->Execute(c.program, "").error, c.error);
    EXPECT_EQ(pc_->ExtendedError(), c.error);
  }
}

}  // namespace
