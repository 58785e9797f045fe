#include "host/error_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "support/fake_services.h"

namespace host {
namespace {

using testsupport::FakeServices;

// What a run that failed left behind, seen from outside the process.
struct Outcome {
  int exitStatus = -1;
  std::string output;
  std::uint32_t endTick = 0;
  std::size_t waits = 0;
  std::size_t keysLeft = 0;
};

using Failer = void (*)(platform::Services&);

// Runs failer in a child process on a fake PC whose standard handles are or
// are not the console, with two keys typed before and one arriving at tick
// 100.
Outcome RunFailing(bool inputIsConsole, bool outputIsConsole, Failer failer) {
  int channel[2];
  EXPECT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    FakeServices pc;
    pc.standardInputIsConsole = inputIsConsole;
    pc.standardOutputIsConsole = outputIsConsole;
    pc.PressKey(FakeServices::Key('a'));
    pc.PressKey(FakeServices::Key('b'));
    pc.PressKeyAt(100, FakeServices::Key('c'));
    const int out = channel[1];
    pc.onExit = [out](const FakeServices& fake, std::uint8_t) {
      const std::string summary = std::to_string(fake.Now()) + " " +
                                  std::to_string(fake.Waits().size()) + " " +
                                  std::to_string(fake.KeysWaiting()) + "\n";
      const std::string message = summary + fake.StandardOutput();
      EXPECT_EQ(write(out, message.data(), message.size()), static_cast<ssize_t>(message.size()));
    };
    failer(pc);
    _exit(1);
  }
  close(channel[1]);
  std::string received;
  char buffer[512];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);

  Outcome outcome;
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::size_t newline = received.find('\n');
  if (newline != std::string::npos) {
    unsigned long tick = 0;
    std::sscanf(received.c_str(), "%lu %zu %zu", &tick, &outcome.waits, &outcome.keysLeft);
    outcome.endTick = static_cast<std::uint32_t>(tick);
    outcome.output = received.substr(newline + 1);
  }
  return outcome;
}

__attribute__((noinline)) void FailHere(platform::Services& pc) {
  Fail(pc, kDiskFull);
}
__attribute__((noinline)) void FailThere(platform::Services& pc) {
  Fail(pc, kBadRecordNumber);
}

const std::regex kReportLine(
    "\r\n(.*) in module BAITWARD at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n(.*)",
    std::regex::extended);

std::string AddressOf(const std::string& output) {
  std::smatch match;
  return std::regex_match(output, match, kReportLine) ? match[2].str() : "";
}

struct RedirectedCase {
  bool inputIsConsole;
  bool outputIsConsole;
};

constexpr RedirectedCase kRedirectedCases[] = {{false, false}, {true, false}, {false, true}};

TEST(Fail, RedirectedReportsWithoutWaitingForAKey) {
  for (const RedirectedCase& c : kRedirectedCases) {
    SCOPED_TRACE(testing::Message() << "input console " << c.inputIsConsole << ", output console "
                                    << c.outputIsConsole);
    const Outcome outcome = RunFailing(c.inputIsConsole, c.outputIsConsole, FailHere);
    EXPECT_EQ(outcome.exitStatus, 255);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(outcome.output, match, kReportLine)) << outcome.output;
    EXPECT_EQ(match[1].str(), "Disk full");
    EXPECT_EQ(match[3].str(), "");
    EXPECT_EQ(outcome.waits, 0u);
    EXPECT_EQ(outcome.keysLeft, 2u);
    EXPECT_EQ(outcome.endTick, 0u);
  }
}

TEST(Fail, OnTheConsoleDiscardsTypedKeysAndWaitsForANewOne) {
  const Outcome outcome = RunFailing(true, true, FailHere);
  EXPECT_EQ(outcome.exitStatus, 255);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(outcome.output, match, kReportLine)) << outcome.output;
  EXPECT_EQ(match[1].str(), "Disk full");
  EXPECT_EQ(match[3].str(), "\r\nHit any key to return to system\r\n");
  // One short wait, the two typed keys gone, and the run ended only when
  // the key of tick 100 came.
  EXPECT_EQ(outcome.waits, 1u);
  EXPECT_EQ(outcome.keysLeft, 0u);
  EXPECT_EQ(outcome.endTick, 100u);
}

TEST(Fail, TheAddressNamesTheFailingPlace) {
  const std::string here = AddressOf(RunFailing(false, false, FailHere).output);
  const std::string again = AddressOf(RunFailing(false, false, FailHere).output);
  const std::string there = AddressOf(RunFailing(false, false, FailThere).output);
  ASSERT_FALSE(here.empty());
  ASSERT_FALSE(there.empty());
  EXPECT_EQ(here, again);
  EXPECT_NE(here, there);
}

struct ErrorCase {
  platform::DosError error;
  platform::DosError extended;
  std::string_view message;
};

constexpr ErrorCase kErrorCases[] = {
    {platform::kFileNotFound, 0, kFileNotFound},
    {platform::kPathNotFound, 0, kPathNotFound},
    {platform::kTooManyOpenFiles, 0, kTooManyFiles},
    {platform::kAccessDenied, platform::kAccessDenied, kPathFileAccessError},
    {platform::kAccessDenied, platform::kSharingViolation, kPermissionDenied},
    {platform::kAccessDenied, platform::kLockViolation, kPermissionDenied},
    {platform::kSharingViolation, platform::kSharingViolation, kPermissionDenied},
    {platform::kWriteProtected, platform::kWriteProtected, kPermissionDenied},
    {platform::kInvalidDrive, 0, kDeviceUnavailable},
    {platform::kDriveNotReady, 0, kDiskNotReady},
    {platform::kCrcError, 0, kDiskMediaError},
    {platform::kSeekError, 0, kDiskMediaError},
    {platform::kSectorNotFound, 0, kDiskMediaError},
    {platform::kUnknownMedia, 0, kDiskMediaError},
    {platform::kWriteFault, 0, kDeviceIoError},
    {platform::kGeneralFailure, 0, kDeviceIoError},
    {platform::kInsufficientMemory, 0, kOutOfMemory},
};

// Answers a chosen extended error.
class ExtendedErrorPc : public FakeServices {
 public:
  platform::DosError extended = 0;
  platform::DosError ExtendedError() override { return extended; }
};

TEST(MessageForDosError, NamesEachRefusal) {
  ExtendedErrorPc pc;
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(testing::Message() << "error " << c.error << ", extended " << c.extended);
    pc.extended = c.extended;
    EXPECT_EQ(MessageForDosError(pc, c.error), c.message);
  }
}

}  // namespace
}  // namespace host
