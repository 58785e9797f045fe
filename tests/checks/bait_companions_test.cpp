// Companions: a program with a bait's base name and another program
// extension, which DOS would run in the bait's place.

#include "checks/bait_companions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "check_pc.h"
#include "checks/bait_file_check.h"
#include "host/settings_file.h"
#include "support/case_name.h"

namespace checks_test {
namespace {

// Five bait files under the settings' names, their slots and sizes agreeing.
void PrepareBait(const CheckPc& pc) {
  std::string heads;
  std::string tails;
  for (std::size_t entry = 0; entry < 5; ++entry) {
    const std::string bait = Pattern(40 + entry, static_cast<int>(entry) + 1);
    pc.WriteHome(host::settings.bait[entry].name, bait);
    host::settings.bait[entry].size = static_cast<std::int16_t>(bait.size());
    heads += bait.substr(0, 32);
    tails += bait.substr(bait.size() - 32);
  }
  pc.WriteHome("FILECHK1.CHK", heads);
  pc.WriteHome("FILECHK2.CHK", tails);
  pc.RecordBaitImages();
}

enum class Kind { kNone, kFile, kFifo, kDirectory };

struct CompanionCase {
  const char* name;
  std::string_view fifthBait;   // the name of bait entry 5
  std::string_view secondBait;  // the name of bait entry 2
  std::string_view planted;     // the file put into the home directory, if any
  Kind kind;
  int changedEntry;  // 0: every bait passes
};

std::ostream& operator<<(std::ostream& out, const CompanionCase& c) {
  return out << c.name;
}

class Companion : public testing::TestWithParam<CompanionCase> {};

TEST_P(Companion, IsItsBaitsChangeInTheBaitCheck) {
  const CompanionCase& c = GetParam();
  CheckPc pc;
  host::settings.bait[4].name = std::string(c.fifthBait);
  host::settings.bait[1].name = std::string(c.secondBait);
  PrepareBait(pc);
  const std::string planted = pc.folder().HostPath("C/GUARD/" + std::string(c.planted));
  switch (c.planted.empty() ? Kind::kNone : c.kind) {
    case Kind::kNone:
      break;
    case Kind::kFile:
      pc.WriteHome(c.planted, "MZ companion");
      break;
    case Kind::kFifo:
      ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0);
      break;
    case Kind::kDirectory:
      std::filesystem::create_directory(planted);
      break;
  }
  const int status = c.changedEntry == 0 ? 0 : 5;

  const EndOfRun end =
      RunToEnd(pc, status, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });

  ASSERT_EQ(end.status, status);
  for (int entry = 1; entry <= 5; ++entry) {
    const std::string& name = host::settings.bait[static_cast<std::size_t>(entry - 1)].name;
    const std::string line = entry == c.changedEntry ? "! ERROR " + name + " CHANGED !"
                                                     : name + "                 OK \xFB";
    EXPECT_NE(end.screen.RowText(4 + entry).find(line), std::string::npos)
        << end.screen.RowText(4 + entry);
  }
  EXPECT_EQ(end.standardOutput, c.changedEntry == 0 ? "" : "\a\a");
}

const CompanionCase kCompanionCases[] = {
    {"ExeBesideACom", "BAIT5.COM", "BAIT2.COM", "BAIT1.EXE", Kind::kFile, 1},
    {"ComBesideAnExe", "BAIT5.EXE", "BAIT2.COM", "BAIT5.COM", Kind::kFile, 5},
    {"BatBesideACom", "BAIT5.COM", "BAIT2.COM", "BAIT2.BAT", Kind::kFile, 2},
    // Not an ordinary file on this host: a search for ordinary files alone
    // passes it over, as DOS passes over a hidden or system file.
    {"SystemCompanion", "BAIT5.COM", "BAIT2.COM", "BAIT3.EXE", Kind::kFifo, 3},
    {"CompanionNamedInLowerCase", "BAIT5.COM", "BAIT2.COM", "bait4.exe", Kind::kFile, 4},
    {"AnotherBaitOfTheBaseName", "BAIT5.COM", "BAIT1.EXE", "", Kind::kNone, 0},
    {"AnotherBaitOfTheBaseNameInLowerCase", "BAIT5.COM", "bait1.exe", "", Kind::kNone, 0},
    {"LongerBaseName", "BAIT5.COM", "BAIT2.COM", "BAIT11.EXE", Kind::kFile, 0},
    {"NoProgramExtension", "BAIT5.COM", "BAIT2.COM", "BAIT1.TXT", Kind::kFile, 0},
    {"DirectoryOfACompanionsName", "BAIT5.COM", "BAIT2.COM", "BAIT1.EXE", Kind::kDirectory, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Companion, testing::ValuesIn(kCompanionCases),
                         testsupport::CaseName());

TEST(RefuseCompanions, EndsWithTheReportNamingTheFirstCompanionFound) {
  struct Case {
    const char* planted;  // "" for none
    int status;
  };
  constexpr Case kCases[] = {{"", 0}, {"BAIT2.BAT", 255}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.planted);
    CheckPc pc;
    PrepareBait(pc);
    if (*c.planted != '\0') {
      pc.WriteHome(c.planted, "@ECHO OFF");
    }

    const EndOfRun end = RunToEnd(pc, c.status, [&] { checks::RefuseCompanions(pc.pc()); });

    ASSERT_EQ(end.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(end.standardOutput, "");
    } else {
      EXPECT_NE(end.standardOutput.find("Path/File access error"), std::string::npos)
          << end.standardOutput;
      EXPECT_EQ(pc.FailureConcerns(), "C:\\GUARD\\BAIT2.BAT\n");
    }
  }
}

}  // namespace
}  // namespace checks_test
