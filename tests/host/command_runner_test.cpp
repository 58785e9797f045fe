#include "host/command_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "support/faulty_services.h"
#include "support/temp_pc.h"

namespace host {
namespace {

using testsupport::FaultyServices;

std::string Report(std::string_view message) {
  return "\r\n" + std::string(message) +
         " in module BAITWARD at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

// A stand-in command processor: leaves its name and argument in RAN.TXT of
// the directory it runs in, and ends with 7, which RunCommand hands back
// and does not mind itself.
void InstallShell(const testsupport::TempPc& pc, std::string_view relative) {
  pc.WriteHostFile(relative, "#!/bin/sh\nprintf '%s %s' '" + std::string(relative) +
                                 "' \"$1\" > RAN.TXT\nexit 7\n");
  ASSERT_EQ(chmod(pc.HostPath(relative).c_str(), 0755), 0);
}

TEST(RunCommand, RunsComspecWithSlashCAndTheLine) {
  testsupport::TempPc pc;
  InstallShell(pc, "C/DOS/COMMAND.COM");
  const std::unique_ptr<platform::Services> inner = pc.Start("C:\\GUARD");
  FaultyServices services(*inner);
  const std::string line = "DEBUG <GETBOOT.SCR >NUL";
  EXPECT_EQ(RunCommand(services, line), 7);
  EXPECT_EQ(services.ExecutedProgram(), "C:\\DOS\\COMMAND.COM");
  EXPECT_EQ(services.ExecutedTail(), "/C " + line);
  EXPECT_EQ(pc.ReadHostFile("C/GUARD/RAN.TXT"), "C/DOS/COMMAND.COM /C " + line);
}

// "/C ", the line and its carriage return fill at most the 127 bytes of the
// command tail: 123 characters run, a longer line fails and runs nothing.
TEST(RunCommand, TakesLinesOfUpTo123Characters) {
  testsupport::TempPc pc;
  InstallShell(pc, "C/DOS/COMMAND.COM");
  const std::unique_ptr<platform::Services> inner = pc.Start("C:\\");
  FaultyServices services(*inner);
  const std::string longest(123, 'L');
  RunCommand(services, longest);
  EXPECT_EQ(services.ExecutedTail().size(), 126u);
  EXPECT_EQ(pc.ReadHostFile("C/RAN.TXT"), "C/DOS/COMMAND.COM /C " + longest);

  for (const std::size_t length : {124u, 125u}) {
    SCOPED_TRACE(testing::Message() << length << " characters");
    EXPECT_EXIT(RunCommand(services, std::string(length, 'M')), testing::ExitedWithCode(255),
                Report("Illegal function call"));
    EXPECT_EQ(pc.ReadHostFile("C/RAN.TXT"), "C/DOS/COMMAND.COM /C " + longest);
  }
}

TEST(CommandLineFits, TakesUpTo123Characters) {
  constexpr std::pair<std::size_t, bool> kCases[] = {
      {0, true}, {1, true}, {122, true}, {123, true}, {124, false}, {125, false}, {300, false},
  };
  for (const auto& [length, fits] : kCases) {
    SCOPED_TRACE(testing::Message() << length << " characters");
    EXPECT_EQ(CommandLineFits(std::string(length, 'X')), fits);
  }
}

// Only an entry named exactly COMSPEC names the command processor; without
// one it is \COMMAND.COM of the current drive.
TEST(RunCommand, WithoutComspecRunsCommandComOfTheCurrentDrive) {
  testsupport::TempPc pc(
      "[drives]\nC = C\nD = D\n[bios]\nmemory = 640\n"
      "[environment]\ncomspec = C:\\DOS\\COMMAND.COM\nCOMSPEC2 = C:\\DOS\\COMMAND.COM\n");
  InstallShell(pc, "C/DOS/COMMAND.COM");
  InstallShell(pc, "C/COMMAND.COM");
  InstallShell(pc, "D/COMMAND.COM");
  for (const char* start : {"C:\\GUARD", "D:\\"}) {
    SCOPED_TRACE(start);
    const std::unique_ptr<platform::Services> inner = pc.Start(start);
    FaultyServices services(*inner);
    RunCommand(services, "BAIT1.COM");
    EXPECT_EQ(services.ExecutedProgram(), "\\COMMAND.COM");
  }
  EXPECT_EQ(pc.ReadHostFile("C/GUARD/RAN.TXT"), "C/COMMAND.COM /C BAIT1.COM");
  EXPECT_EQ(pc.ReadHostFile("D/RAN.TXT"), "D/COMMAND.COM /C BAIT1.COM");
}

TEST(RunCommand, ARefusedStartFails) {
  testsupport::TempPc pc;
  const std::unique_ptr<platform::Services> inner = pc.Start("C:\\");
  FaultyServices services(*inner);
  EXPECT_EXIT(RunCommand(services, "BAIT1.COM"), testing::ExitedWithCode(255),
              Report("Illegal function call"));
  services.InjectOutOfMemory();
  EXPECT_EXIT(RunCommand(services, "BAIT1.COM"), testing::ExitedWithCode(255),
              Report("Out of memory"));
}

struct ExitCase {
  std::int16_t status;
  int exitCode;
};

constexpr ExitCase kExitCases[] = {
    {0, 0}, {1, 1}, {6, 6}, {255, 255}, {256, 0}, {259, 3}, {-1, 255}, {-32768, 0},
};

TEST(ExitWith, EndsWithTheLowEightBits) {
  testsupport::TempPc pc;
  const std::unique_ptr<platform::Services> services = pc.Start("C:\\");
  for (const ExitCase& c : kExitCases) {
    SCOPED_TRACE(testing::Message() << "status " << c.status);
    EXPECT_EXIT(ExitWith(*services, c.status), testing::ExitedWithCode(c.exitCode), "^$");
  }
}

}  // namespace
}  // namespace host
