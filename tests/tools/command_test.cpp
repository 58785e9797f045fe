// The command processor run for real over a temporary PC, with host scripts
// standing in the drive folders under DOS names as the programs it runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "command_line.h"
#include "support/temp_pc.h"

namespace {

constexpr std::string_view kPcIni =
    "[drives]\n"
    "C = C\n"
    "D = D\n"
    "[environment]\n"
    "COMSPEC = C:\\DOS\\COMMAND.COM\n"
    "PATH = C:\\DOS;;D:\\TOOLS\n";

struct Outcome {
  int exitStatus = -1;
  std::string output;
};

class CommandTest : public testing::Test {
 protected:
  CommandTest() : pc_(kPcIni) { pc_.WriteHostFile("C/GUARD/FILELIST.INI", ""); }

  // A host script under a DOS name.
  void Program(std::string_view relative, std::string_view body) {
    pc_.WriteHostFile(relative, "#!/bin/sh\n" + std::string(body) + "\n");
    ASSERT_EQ(chmod(pc_.HostPath(relative).c_str(), 0755), 0);
  }

  // Runs the command processor with argument in hostDirectory of the PC,
  // standard output read back, standard input empty.
  Outcome Command(const char* argument, std::string_view hostDirectory = "C/GUARD") {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const std::string directory = pc_.HostPath(hostDirectory);
    const pid_t child = fork();
    if (child == 0) {
      dup2(channel[1], STDOUT_FILENO);
      close(channel[0]);
      close(channel[1]);
      const int nothing = open("/dev/null", O_RDONLY);
      dup2(nothing, STDIN_FILENO);
      if (chdir(directory.c_str()) != 0 || setenv("DOSPC", pc_.Root().c_str(), 1) != 0) {
        _exit(120);
      }
      if (argument != nullptr) {
        execl(COMMAND_PROGRAM, "command", argument, static_cast<char*>(nullptr));
      } else {
        execl(COMMAND_PROGRAM, "command", static_cast<char*>(nullptr));
      }
      _exit(121);
    }
    close(channel[1]);
    Outcome run;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
      run.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  testsupport::TempPc pc_;
};

TEST_F(CommandTest, PassesTheProgramsExitCodeAndArguments) {
  Program("C/GUARD/BAIT1.COM", "printf 'bait [%s] %s' \"$1\" \"$#\"; exit 3");
  const Outcome run = Command("/C BAIT1.COM  one two ");
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_EQ(run.output, "bait [one two] 1");

  const Outcome bare = Command("/c C:\\GUARD\\BAIT1.COM");
  EXPECT_EQ(bare.exitStatus, 3);
  EXPECT_EQ(bare.output, "bait [] 0");
}

TEST_F(CommandTest, RedirectsOutputIntoAFileOrNul) {
  Program("C/GUARD/BAIT1.COM", "echo written");
  EXPECT_EQ(Command("/C BAIT1.COM >OUT.TXT").output, "");
  EXPECT_EQ(pc_.ReadHostFile("C/GUARD/OUT.TXT"), "written\n");
  EXPECT_EQ(Command("/C BAIT1.COM>>out.txt").output, "");
  EXPECT_EQ(pc_.ReadHostFile("C/GUARD/OUT.TXT"), "written\nwritten\n");
  EXPECT_EQ(Command("/C BAIT1.COM > D:\\NEW.TXT").output, "");
  EXPECT_EQ(pc_.ReadHostFile("D/NEW.TXT"), "written\n");

  for (const char* line :
       {"/C C:\\GUARD\\BAIT1.COM>Nul", "/C BAIT1.COM >NUL", "/C BAIT1.COM >nul:"}) {
    SCOPED_TRACE(line);
    const Outcome run = Command(line);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "");
  }
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/NUL"));
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/Nul"));
}

TEST_F(CommandTest, RedirectsInputFromAFile) {
  Program("C/DOS/DEBUG.EXE", "cat");
  pc_.WriteHostFile("C/GUARD/GETBOOT.SCR", "L 100 2 0 1\r\nQ\r\n");
  const Outcome run = Command("/C DEBUG <GETBOOT.SCR");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "L 100 2 0 1\r\nQ\r\n");

  EXPECT_EQ(Command("/C DEBUG <GETBOOT.SCR >NUL").output, "");
  EXPECT_EQ(Command("/C DEBUG<getboot.scr>COPY.SCR").output, "");
  EXPECT_EQ(pc_.ReadHostFile("C/GUARD/COPY.SCR"), "L 100 2 0 1\r\nQ\r\n");
  EXPECT_EQ(Command("/C DEBUG <NUL").output, "");

  const Outcome missing = Command("/C DEBUG <MISSING.SCR");
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.output, "File not found\r\n");
}

TEST_F(CommandTest, RefusesToRedirectOutputIntoAReadOnlyFile) {
  Program("C/GUARD/BAIT1.COM", "echo ran >>RAN.LOG; echo written");
  pc_.WriteHostFile("C/GUARD/RO.TXT", "kept\n");
  ASSERT_EQ(chmod(pc_.HostPath("C/GUARD/RO.TXT").c_str(), 0444), 0);
  for (const char* line : {"/C BAIT1.COM > RO.TXT", "/C BAIT1.COM >>ro.txt"}) {
    SCOPED_TRACE(line);
    const Outcome run = Command(line);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "Access denied\r\n");
  }
  EXPECT_EQ(pc_.ReadHostFile("C/GUARD/RO.TXT"), "kept\n");
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/RAN.LOG"));
}

// Links in drive C: for the redirections: to a private file of the PC folder,
// to nothing outside, and to the PC folder itself.
TEST_F(CommandTest, RedirectionsThroughALinkLeadingOutAreRefusedAndRunNothing) {
  Program("C/GUARD/BAIT1.COM", "echo ran >>RAN.LOG; echo written");
  Program("C/DOS/DEBUG.EXE", "echo ran >>RAN.LOG; cat");
  pc_.WriteHostFile("SECRET", "secret\n");
  ASSERT_EQ(chmod(pc_.HostPath("SECRET").c_str(), 0600), 0);
  ASSERT_EQ(symlink(pc_.HostPath("SECRET").c_str(), pc_.HostPath("C/GUARD/OUT.TXT").c_str()), 0);
  ASSERT_EQ(symlink("../../SECRET", pc_.HostPath("C/GUARD/SECRET.SCR").c_str()), 0);
  ASSERT_EQ(symlink(pc_.HostPath("NEWSECRET").c_str(), pc_.HostPath("C/GUARD/DANGLE.TXT").c_str()),
            0);
  ASSERT_EQ(symlink(pc_.Root().c_str(), pc_.HostPath("C/GUARD/UP").c_str()), 0);
  struct Case {
    const char* line;
    const char* output;
  };
  const Case cases[] = {
      {"/C BAIT1.COM >OUT.TXT", "File creation error\r\n"},
      {"/C BAIT1.COM >>out.txt", "File creation error\r\n"},
      {"/C BAIT1.COM >DANGLE.TXT", "File creation error\r\n"},
      {"/C BAIT1.COM >UP\\NEW.TXT", "File creation error\r\n"},
      {"/C DEBUG <SECRET.SCR", "File not found\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome run = Command(c.line);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, c.output);
  }
  EXPECT_EQ(pc_.ReadHostFile("SECRET"), "secret\n");
  struct stat status;
  ASSERT_EQ(stat(pc_.HostPath("SECRET").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_FALSE(pc_.HostFileExists("NEWSECRET"));
  EXPECT_FALSE(pc_.HostFileExists("NEW.TXT"));
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/RAN.LOG"));
}

TEST_F(CommandTest, RedirectionsThroughALinkInsideTheDriveReachItsTarget) {
  Program("C/GUARD/BAIT1.COM", "echo written");
  Program("C/DOS/DEBUG.EXE", "cat");
  pc_.WriteHostFile("C/DOS/REAL.SCR", "Q\r\n");
  ASSERT_EQ(symlink("../DOS/REAL.SCR", pc_.HostPath("C/GUARD/LINK.SCR").c_str()), 0);
  ASSERT_EQ(symlink("REAL.TXT", pc_.HostPath("C/GUARD/LINK.TXT").c_str()), 0);

  const Outcome output = Command("/C BAIT1.COM >LINK.TXT");
  EXPECT_EQ(output.exitStatus, 0);
  EXPECT_EQ(output.output, "");
  EXPECT_EQ(pc_.ReadHostFile("C/GUARD/REAL.TXT"), "written\n");

  const Outcome input = Command("/C DEBUG <LINK.SCR");
  EXPECT_EQ(input.exitStatus, 0);
  EXPECT_EQ(input.output, "Q\r\n");
}

TEST_F(CommandTest, SearchesTheCurrentDirectoryThenPathComBeforeExe) {
  Program("D/TOOLS/BOTH.EXE", "echo tools exe");
  Program("D/TOOLS/BOTH.COM", "echo tools com");
  Program("C/DOS/ONLY.EXE", "echo dos exe");
  Program("D/TOOLS/ONLY.COM", "echo tools only com");
  Program("C/DOS/HERE.COM", "echo dos here");
  Program("C/GUARD/HERE.EXE", "echo guard here");
  Program("C/DOS/NOEXT", "echo no extension");

  struct Case {
    const char* line;
    const char* output;
  };
  const Case cases[] = {
      {"/C BOTH", "tools com\n"},
      {"/C both.exe", "tools exe\n"},
      {"/C ONLY", "dos exe\n"},
      {"/C HERE", "guard here\n"},
      {"/C D:\\TOOLS\\BOTH", "tools com\n"},
      {"/C D:\\TOOLS\\BOTH.EXE", "tools exe\n"},
      {"/C C:\\DOS\\NOEXT", "no extension\n"},
      {"/C \\DOS\\HERE", "dos here\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome run = Command(c.line);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST_F(CommandTest, UnknownProgramsAreBadCommands) {
  Program("C/DOS/NOEXT", "echo no extension");
  pc_.WriteHostFile("C/GUARD/SUB/X", "");
  for (const char* line : {"/C NOSUCH", "/C NOEXT", "/C C:\\GUARD\\NOSUCH.COM", "/C SUB",
                           "/C Q:\\X.COM", "/C A*B", "/C NOSUCH >OUT.TXT"}) {
    SCOPED_TRACE(line);
    const Outcome run = Command(line);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "Bad command or file name\r\n");
  }
  EXPECT_FALSE(pc_.HostFileExists("C/GUARD/OUT.TXT"));
}

TEST_F(CommandTest, WithoutSlashCShowsUsage) {
  for (const char* argument : {static_cast<const char*>(nullptr), "BAIT1.COM", "/K DIR"}) {
    SCOPED_TRACE(argument ? argument : "no argument");
    const Outcome run = Command(argument);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output.rfind("Usage: ", 0), 0u) << run.output;
  }
  EXPECT_EQ(Command("/C").exitStatus, 0);
}

struct ParseCase {
  std::string_view line;
  std::string_view program;
  std::string_view arguments = "";
  std::string_view input = "";   // "" for none
  std::string_view output = "";  // "" for none
  bool append = false;
};

constexpr ParseCase kParseCases[] = {
    {.line = "DEBUG <GETBOOT.SCR >NUL",
     .program = "DEBUG",
     .input = "GETBOOT.SCR",
     .output = "NUL"},
    {.line = "C:\\GUARD\\BAIT1.COM>Nul", .program = "C:\\GUARD\\BAIT1.COM", .output = "Nul"},
    {.line = "  PROG a  b  ", .program = "PROG", .arguments = "a  b"},
    {.line = "PROG a<IN b", .program = "PROG", .arguments = "a  b", .input = "IN"},
    {.line = "PROG >A >> B", .program = "PROG", .output = "B", .append = true},
    {.line = "PROG < IN1 <IN2", .program = "PROG", .input = "IN2"},
    {.line = "\tPROG\targ", .program = "PROG", .arguments = "arg"},
};

TEST(ParseCommandLine, SplitsProgramArgumentsAndRedirections) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.line);
    const command::CommandLine parsed = command::ParseCommandLine(c.line);
    EXPECT_EQ(parsed.program, c.program);
    EXPECT_EQ(parsed.arguments, c.arguments);
    EXPECT_EQ(parsed.input.value_or(""), c.input);
    EXPECT_EQ(parsed.output ? parsed.output->path : "", c.output);
    EXPECT_EQ(parsed.output && parsed.output->append, c.append);
  }
}

}  // namespace
