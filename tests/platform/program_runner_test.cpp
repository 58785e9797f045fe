#include "platform/posix/program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "platform/posix/posix_services.h"
#include "support/temp_pc.h"

namespace {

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
