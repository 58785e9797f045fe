// --help and --version of every installed program: GNU style on standard
// output, status 0, and nothing else done; any other argument list keeps the
// DOS switch rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/version_text.h"
#include "installed_tree.h"
#include "platform/posix/run_lock.h"
#include "platform/program_test_support.h"
#include "support/case_name.h"

namespace installtest {
namespace {

using platformtest::Finished;
using platformtest::RunProgram;

std::string ProgramName(const std::string& program) {
  return program.substr(program.rfind('/') + 1);
}

// The number the checker's screens show, "1.05a".
std::string ScreenVersion() {
  const std::string_view text = driver::kVersionText;
  const std::string_view marker = "Version ";
  std::string_view number = text.substr(text.find(marker) + marker.size());
  return std::string(number.substr(0, number.find(' ')));
}

void ExpectGnuAnswer(const Finished& run, const std::string& name, const std::string& option) {
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  ASSERT_FALSE(run.output.empty());
  EXPECT_EQ(run.output.back(), '\n');
  if (option == "--help") {
    EXPECT_EQ(run.output.rfind("Usage: " + name, 0), 0u) << run.output;
    EXPECT_NE(run.output.find("--version"), std::string::npos) << run.output;
  } else {
    const std::string first = run.output.substr(0, run.output.find('\n'));
    EXPECT_EQ(first, name + " (BaitWard) " + ScreenVersion());
    EXPECT_NE(run.output.find("\nCopyright (C) "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nLicense MIT"), std::string::npos) << run.output;
  }
}

struct Asked {
  std::string program;
  std::string option;
};

std::ostream& operator<<(std::ostream& out, const Asked& asked) {
  return out << asked.program << " " << asked.option;
}

std::vector<Asked> EveryProgramAndOption() {
  std::vector<Asked> cases;
  for (const std::string& program : InstalledPrograms()) {
    for (const char* option : {"--help", "--version"}) {
      cases.push_back({program, option});
    }
  }
  return cases;
}

class AnsweredOption : public testing::TestWithParam<Asked> {};

// On a copy of the demo PC whose run lock another run holds: an answer that
// looked at the PC would wait for the lock, and one that ran anything would
// leave a file, a byte or a modification time changed.
TEST_P(AnsweredOption, GoesToStandardOutputAndTouchesNothingOfThePc) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  const std::string pc = tree.Scratch("pc");
  const Finished copy = RunProgram("/bin/cp", {"-a", BAITWARD_DEMO_PC_DIR, pc}, "/", std::nullopt);
  ASSERT_EQ(copy.status, 0) << copy.errors;
  const auto before = TreeState(pc);
  ASSERT_FALSE(before.empty());
  const platform::posix::RunLock otherRun = platform::posix::RunLock::Take(pc, 0);
  ASSERT_TRUE(otherRun.Held());

  const Asked& asked = GetParam();
  const Finished run = RunProgram(tree.Path(asked.program), {asked.option}, pc + "/C/GUARD", pc);
  ExpectGnuAnswer(run, ProgramName(asked.program), asked.option);
  EXPECT_EQ(TreeDifferences(before, TreeState(pc)), "");
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, AnsweredOption, testing::ValuesIn(EveryProgramAndOption()),
                         [](const testing::TestParamInfo<Asked>& info) {
                           std::string name = ProgramName(info.param.program) + info.param.option;
                           std::erase(name, '-');
                           return name;
                         });

struct ArgumentCase {
  std::string name;
  std::string program;
  std::vector<std::string> arguments;
  bool answered;
};

std::ostream& operator<<(std::ostream& out, const ArgumentCase& c) {
  return out << c.name;
}

// Which argument lists the start-up answers, on a PC whose PC.INI is
// refused: an answer ends with status 0, a list left to the program's DOS
// rules reaches the PC and its refusal.
const ArgumentCase kArgumentCases[] = {
    {"HelpAlone", "bin/baitward", {"--help"}, true},
    {"VersionAlone", "bin/baitward", {"--version"}, true},
    {"HelpOfAHelperProgram", "libexec/baitward/command", {"--help"}, true},
    {"HelpWithASwitch", "bin/baitward", {"--help", "/CREATE"}, false},
    {"SwitchBeforeVersion", "bin/baitward", {"/NOEXP", "--version"}, false},
    {"HelpInCapitals", "bin/baitward", {"--HELP"}, false},
    {"ShortHelp", "bin/baitward", {"-h"}, false},
    {"AbbreviatedVersion", "bin/baitward", {"--vers"}, false},
};

class ArgumentRule : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentRule, OnlyTheWholeListIsAnswered) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  const std::string pc = tree.Scratch("pc");
  std::filesystem::create_directories(pc + "/C");
  WriteFile(pc + "/PC.INI", "[drives]\nC = C\n[disks]\nnot a disk = x\n");
  const ArgumentCase& c = GetParam();
  const Finished run = RunProgram(tree.Path(c.program), c.arguments, pc + "/C", pc);
  if (c.answered) {
    ExpectGnuAnswer(run, ProgramName(c.program), c.arguments[0]);
  } else {
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.errors.find("the PC in DOSPC cannot be used"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, ArgumentRule, testing::ValuesIn(kArgumentCases),
                         testsupport::CaseName());

// An answer that cannot be written is an error, as GNU programs have it.
TEST(AnsweredOptionFailure, UnwritableStandardOutputEndsWithStatus1) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  for (const char* program : {"bin/baitward", "sbin/baitward-setup"}) {
    SCOPED_TRACE(program);
    const Finished run = RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" --help >/dev/full", tree.Path(program)}, "/", std::nullopt);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, ProgramName(program) + ": write error\n");
  }
}

}  // namespace
}  // namespace installtest
