// Which file the line on standard error names: the one the call that ended
// the run was given, never one whose failure the run took in its stride.

#include "platform/posix/failure_memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/error_report.h"
#include "platform/posix/error_lines.h"
#include "platform/posix/posix_services.h"
#include "support/case_name.h"
#include "support/temp_pc.h"

namespace {

using platform::Access;
using platform::Services;

struct MemoryCase {
  const char* name;
  void (*calls)(Services& pc);
  const char* named;  // the full DOS path in the line; "" for none
};

std::ostream& operator<<(std::ostream& out, const MemoryCase& c) {
  return out << c.name;
}

// The calls' answers are dropped: what counts is what the failure memory kept.
const MemoryCase kCases[] = {
    {"OpenOfAMissingFile",
     [](Services& pc) { static_cast<void>(pc.Open("NONE.TXT", Access::kRead)); },
     "C:\\GUARD\\NONE.TXT"},
    {"ParentFolderApplied",
     [](Services& pc) { static_cast<void>(pc.Open("..\\NONE.TXT", Access::kRead)); },
     "C:\\NONE.TXT"},
    {"DriveThePcLacks",
     [](Services& pc) { static_cast<void>(pc.Open("Q:\\NONE.TXT", Access::kRead)); },
     "Q:\\NONE.TXT"},
    {"MissingFolder", [](Services& pc) { static_cast<void>(pc.SetCurrentDirectory("\\NOWHERE")); },
     "C:\\NOWHERE"},
    {"MissingProgram", [](Services& pc) { static_cast<void>(pc.Execute("C:\\DOS\\NONE.COM", "")); },
     "C:\\DOS\\NONE.COM"},
    {"DeleteOfAMissingFile", [](Services& pc) { static_cast<void>(pc.Delete("GONE.TXT")); },
     "C:\\GUARD\\GONE.TXT"},
    {"SearchThatFoundNothing", [](Services& pc) { static_cast<void>(pc.FindFirst("NONE.*", 0)); },
     "C:\\GUARD\\NONE.*"},
    // The core closes the file before it reports a failed read.
    {"FailedReadThenItsClose",
     [](Services& pc) {
       const platform::Handle handle = pc.Open("F.TXT", Access::kWrite).value;
       char byte;
       static_cast<void>(pc.Read(handle, &byte, 1));
       static_cast<void>(pc.Close(handle));
     },
     "C:\\GUARD\\F.TXT"},
    {"SearchThatFoundNothingThenAnOpen",
     [](Services& pc) {
       static_cast<void>(pc.FindFirst("NONE.*", 0));
       static_cast<void>(pc.Close(pc.Open("F.TXT", Access::kRead).value));
     },
     ""},
    {"SearchThatFoundNothingThenTheScreen",
     [](Services& pc) {
       static_cast<void>(pc.FindFirst("NONE.*", 0));
       pc.PutCell(0, 0, {'A', 0x07});
     },
     ""},
    {"SearchThatFoundNothingThenAWait",
     [](Services& pc) {
       static_cast<void>(pc.FindFirst("NONE.*", 0));
       pc.WaitTicks(0);
     },
     ""},
    {"FailedOpenThenAnotherFilesClose",
     [](Services& pc) {
       const platform::Handle handle = pc.Open("F.TXT", Access::kRead).value;
       static_cast<void>(pc.Open("NONE.TXT", Access::kRead));
       static_cast<void>(pc.Close(handle));
     },
     ""},
    {"OpenBeforeACreate",
     [](Services& pc) {
       static_cast<void>(pc.Open("NEW.TXT", Access::kRead));
       static_cast<void>(pc.Close(pc.Create("NEW.TXT").value));
     },
     ""},
    {"EndOfASearch",
     [](Services& pc) {
       static_cast<void>(pc.FindFirst("F.TXT", 0));
       static_cast<void>(pc.FindNext());
     },
     ""},
};

class FailureMemoryTest : public testing::TestWithParam<MemoryCase> {
 protected:
  void SetUp() override { pc_.WriteHostFile("C/GUARD/F.TXT", "x"); }

  testsupport::TempPc pc_;
};

TEST_P(FailureMemoryTest, NamesTheFileOfTheLastCallOnlyWhenThatCallFailed) {
  const MemoryCase& c = GetParam();
  const std::unique_ptr<Services> services = pc_.Start("C:\\GUARD");
  c.calls(*services);
  testing::internal::CaptureStderr();
  services->ReportFailure("Disk full");
  static_cast<platform::posix::PosixServices&>(*services).FinishTerminal();
  const std::string named = *c.named == '\0' ? "" : std::string(c.named) + ": ";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(platform::posix::ProgramName()) + ": " + named + "Disk full\n");
}

INSTANTIATE_TEST_SUITE_P(Calls, FailureMemoryTest, testing::ValuesIn(kCases),
                         testsupport::CaseName());

// The core's report hands its message over: the line comes at the end, after
// the report on standard output.
TEST(FailureLineFromTheReport, EndsTheRunWithTheLine) {
  testsupport::TempPc pc;
  const std::unique_ptr<Services> services = pc.Start("C:\\GUARD");
  const platform::DosResult<platform::Handle> opened =
      services->Open("FILELIST.INI", Access::kRead);
  ASSERT_FALSE(opened.ok());
  EXPECT_EXIT(host::Fail(*services, host::MessageForDosError(*services, opened.error)),
              testing::ExitedWithCode(255),
              std::string(platform::posix::ProgramName()) +
                  ": C:\\\\GUARD\\\\FILELIST\\.INI: File not found\n");
}

}  // namespace
