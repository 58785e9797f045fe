#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check_pc.h"
#include "checks/bait_file_check.h"
#include "exposure/bait_exposure.h"
#include "host/settings_file.h"
#include "support/case_name.h"
#include "support/faulty_services.h"
#include "support/forwarding_services.h"

namespace checks_test {
namespace {

using platform::DosError;
using platform::DosResult;
using platform::Handle;

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Writes down the file calls the exposure makes, one line each, with the
// handle each open gave and each handle call was made on.
class CallLog : public testsupport::ForwardingServices {
 public:
  using ForwardingServices::ForwardingServices;

  std::vector<std::string> calls;
  // The first bytes of every write, in hexadecimal.
  std::vector<std::string> writtenHeads;
  // An answer of the extended open in place of the PC's.
  std::optional<DosError> extendedOpenAnswer;

  DosResult<std::uint8_t> Execute(std::string_view program, std::string_view tail) override {
    calls.push_back("Execute " + std::string(tail));
    return ForwardingServices::Execute(program, tail);
  }
  DosResult<platform::FoundFile> FindFirst(std::string_view pattern,
                                           std::uint8_t attributes) override {
    calls.push_back("FindFirst " + std::string(pattern) + " " + Hex(attributes));
    return ForwardingServices::FindFirst(pattern, attributes);
  }
  DosResult<platform::FoundFile> FindNext() override {
    calls.push_back("FindNext");
    return ForwardingServices::FindNext();
  }
  DosResult<platform::FoundFile> FcbFindFirst(std::string_view name) override {
    calls.push_back("FcbFindFirst " + std::string(name));
    return ForwardingServices::FcbFindFirst(name);
  }
  DosResult<platform::FoundFile> FcbFindNext() override {
    calls.push_back("FcbFindNext");
    return ForwardingServices::FcbFindNext();
  }
  DosResult<std::uint8_t> GetAttributes(std::string_view path) override {
    calls.push_back("GetAttributes " + std::string(path));
    return ForwardingServices::GetAttributes(path);
  }
  DosError SetAttributes(std::string_view path, std::uint8_t attributes) override {
    calls.push_back("SetAttributes " + std::string(path) + " " + Hex(attributes));
    return ForwardingServices::SetAttributes(path, attributes);
  }
  DosResult<Handle> Open(std::string_view path, platform::Access access) override {
    const DosResult<Handle> opened = ForwardingServices::Open(path, access);
    calls.push_back("Open " + std::string(path) +
                    (access == platform::Access::kRead ? " read" : " write") + Gave(opened));
    return opened;
  }
  DosResult<Handle> ExtendedOpen(std::string_view path, platform::Access access) override {
    const DosResult<Handle> opened = extendedOpenAnswer
                                         ? DosResult<Handle>{0, *extendedOpenAnswer}
                                         : ForwardingServices::ExtendedOpen(path, access);
    calls.push_back("ExtendedOpen " + std::string(path) +
                    (access == platform::Access::kRead ? " read" : " write") + Gave(opened));
    return opened;
  }
  DosResult<Handle> Create(std::string_view path) override {
    const DosResult<Handle> created = ForwardingServices::Create(path);
    calls.push_back("Create " + std::string(path) + Gave(created));
    return created;
  }
  DosResult<platform::FileDateTime> GetDateTime(Handle handle) override {
    calls.push_back("GetDateTime " + std::to_string(handle));
    return ForwardingServices::GetDateTime(handle);
  }
  DosResult<std::uint16_t> Write(Handle handle, const char* bytes, std::uint16_t count) override {
    calls.push_back("Write " + std::to_string(handle) + " " + std::to_string(count));
    std::string head;
    for (std::uint16_t i = 0; i < count && i < 5; ++i) {
      head += Hex(static_cast<unsigned char>(bytes[i]));
    }
    writtenHeads.push_back(head);
    return ForwardingServices::Write(handle, bytes, count);
  }
  DosResult<std::uint16_t> Read(Handle handle, char* buffer, std::uint16_t count) override {
    calls.push_back("Read " + std::to_string(handle));
    return ForwardingServices::Read(handle, buffer, count);
  }
  DosError Close(Handle handle) override {
    calls.push_back("Close " + std::to_string(handle));
    return ForwardingServices::Close(handle);
  }
  DosError Delete(std::string_view path) override {
    calls.push_back("Delete " + std::string(path));
    return ForwardingServices::Delete(path);
  }
  DosError Rename(std::string_view from, std::string_view to) override {
    calls.push_back("Rename " + std::string(from) + " " + std::string(to));
    return ForwardingServices::Rename(from, to);
  }

  // The lines from the one that is first up to the next that starts with
  // end (to the last line when end is empty), first included.
  std::vector<std::string> From(std::string_view first, std::string_view end) const {
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& call : calls) {
      if (in && !end.empty() && call.starts_with(end)) {
        break;
      }
      in = in || call == first;
      if (in) {
        lines.push_back(call);
      }
    }
    return lines;
  }

 private:
  static std::string Gave(const DosResult<Handle>& result) {
    return result.ok() ? " = " + std::to_string(result.value) : " refused " + Hex(result.error);
  }
};

bool HasScratch(const CheckPc& pc) {
  for (const std::string& name : pc.HomeNames()) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.starts_with("BAIT0.")) {
      return true;
    }
  }
  return false;
}

// Each bait meets the calls an infector strikes on once it has run, in a
// fixed order, with each handle call on the handle just opened.
TEST(PassThroughCalls, EachBaitMeetsEveryCallInTurnOnceItHasRun) {
  CheckPc pc;
  pc.WriteCleanBaits();
  CallLog log(pc.pc());

  exposure::ExposeBaitFiles(log);

  for (int entry = 1; entry <= 5; ++entry) {
    SCOPED_TRACE(entry);
    const std::string name = "BAIT" + std::to_string(entry) + ".COM";
    const std::string path = "C:\\GUARD\\" + name;
    EXPECT_EQ(
        log.From("Execute /C " + path + ">Nul", entry < 5 ? "Execute" : "Open C:\\GUARD\\BAIT0"),
        (std::vector<std::string>{
            "Execute /C " + path + ">Nul",
            "FindFirst " + path + " 06",
            "FindNext",
            "FcbFindFirst C:" + name,
            "FcbFindNext",
            "GetAttributes " + path,
            "SetAttributes " + path + " 20",
            "Open " + path + " read = 5",
            "GetDateTime 5",
            "Close 5",
            "ExtendedOpen " + path + " read = 5",
            "Close 5",
        }));
  }
  EXPECT_EQ(pc.pc().CurrentScreen().Text(8, 36, 8), "DONE ...");
}

// The control block holds no directory: a bait in a folder of the home
// directory meets every call but that search.
TEST(PassThroughCalls, ABaitInAFolderIsSearchedByItsPathOnly) {
  CheckPc pc;
  host::settings.bait[2].name = "SUB\\BAIT3.COM";
  pc.WriteHome("SUB/BAIT3.COM", "in a folder");
  CallLog log(pc.pc());

  exposure::ExposeBaitFiles(log);

  const std::vector<std::string> calls =
      log.From("Execute /C C:\\GUARD\\SUB\\BAIT3.COM>Nul", "Execute");
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls[1], "FindFirst C:\\GUARD\\SUB\\BAIT3.COM 06");
  EXPECT_EQ(calls[3], "GetAttributes C:\\GUARD\\SUB\\BAIT3.COM");
  EXPECT_EQ(std::count_if(log.calls.begin(), log.calls.end(),
                          [](const std::string& call) { return call.starts_with("FcbFindFirst"); }),
            4);
}

struct ExtendedOpenCase {
  const char* name;
  DosError answer;
  int calls;  // extended opens made over the five baits
};

std::ostream& operator<<(std::ostream& out, const ExtendedOpenCase& c) {
  return out << c.name;
}

class PassThroughCallsExtendedOpen : public testing::TestWithParam<ExtendedOpenCase> {};

// "Invalid function" is a DOS older than 4.0 saying it has no extended open:
// the later baits skip it, and nothing of it shows. Any other refusal is the
// bait's own, and the next bait meets the call again.
TEST_P(PassThroughCallsExtendedOpen, OnlyADosWithoutItEndsTheCalls) {
  const ExtendedOpenCase& c = GetParam();
  CheckPc pc;
  pc.WriteCleanBaits();
  CallLog log(pc.pc());
  log.extendedOpenAnswer = c.answer;

  exposure::ExposeBaitFiles(log);

  EXPECT_EQ(std::count_if(log.calls.begin(), log.calls.end(),
                          [](const std::string& call) { return call.starts_with("ExtendedOpen"); }),
            c.calls);
  EXPECT_EQ(pc.pc().CurrentScreen().Text(8, 36, 8), "DONE ...");
  const EndOfRun end = RunToEnd(pc, 0, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });
  EXPECT_EQ(end.screen.Text(12, 29, 22), "ALL APPEARS TO BE OK \xFB");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PassThroughCallsExtendedOpen,
    testing::Values(ExtendedOpenCase{"InvalidFunction", platform::kInvalidFunction, 1},
                    ExtendedOpenCase{"AccessDenied", platform::kAccessDenied, 5},
                    ExtendedOpenCase{"FileNotFound", platform::kFileNotFound, 5}),
    testsupport::CaseName());

struct KeptCase {
  const char* name;
  mode_t mode;
  bool oldDate;  // a date DOS cannot hold: an odd second and a fraction
};

std::ostream& operator<<(std::ostream& out, const KeptCase& c) {
  return out << c.name;
}

class PassThroughCallsKeep : public testing::TestWithParam<KeptCase> {};

// The attributes are set back to what they were and the date is only read:
// a bait is left exactly as it was, to the nanosecond.
TEST_P(PassThroughCallsKeep, LeavesTheBaitsModeAndDateAsTheyWere) {
  const KeptCase& c = GetParam();
  CheckPc pc;
  pc.WriteCleanBaits();
  const std::string host = pc.folder().HostPath("C/GUARD/BAIT2.COM");
  ASSERT_EQ(chmod(host.c_str(), c.mode), 0);
  if (c.oldDate) {
    const struct timespec times[2] = {{675779697, 123456789}, {675779697, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(host.c_str(), &before), 0);

  exposure::ExposeBaitFiles(pc.pc());

  struct stat after {};
  ASSERT_EQ(stat(host.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(pc.ReadHome("BAIT2.COM"), Pattern(64, 2));
}

INSTANTIATE_TEST_SUITE_P(Baits, PassThroughCallsKeep,
                         testing::Values(KeptCase{"ReadOnly", 0444, false},
                                         KeptCase{"GroupWritable", 0775, false},
                                         KeptCase{"ReadOnlyForTheOwnerOnly", 0466, false},
                                         KeptCase{"OldDate", 0644, true},
                                         KeptCase{"ReadOnlyWithAnOldDate", 0400, true}),
                         testsupport::CaseName());

// After the five baits, the scratch bait: made under its own name, written
// with a small program, closed, renamed, opened again, read back and deleted.
TEST(ScratchBait, IsMadeWrittenRenamedReadBackAndDeletedAfterTheBaits) {
  CheckPc pc;
  pc.WriteCleanBaits();
  CallLog log(pc.pc());

  exposure::ExposeBaitFiles(log);

  std::vector<std::string> scratch;
  for (const std::string& call : log.From("Open C:\\GUARD\\BAIT0.COM write refused 02", "")) {
    if (!call.starts_with("Seek") && !call.starts_with("FindNext")) {
      scratch.push_back(call);
    }
  }
  EXPECT_EQ(scratch, (std::vector<std::string>{
                         "Open C:\\GUARD\\BAIT0.COM write refused 02",
                         "Create C:\\GUARD\\BAIT0.COM = 5",
                         "Close 5",
                         "Open C:\\GUARD\\BAIT0.COM write = 5",
                         "Write 5 256",
                         "Close 5",
                         "Rename C:\\GUARD\\BAIT0.COM C:\\GUARD\\BAIT0.EXE",
                         "Open C:\\GUARD\\BAIT0.EXE read = 5",
                         "Read 5",
                         "Close 5",
                         "FindFirst C:\\GUARD\\BAIT0.EXE 00",
                         "Delete C:\\GUARD\\BAIT0.EXE",
                     }));
  // MOV AX,4C42h; INT 21h: a program that ends with the baits' own code.
  ASSERT_EQ(log.writtenHeads.size(), 1u);
  EXPECT_EQ(log.writtenHeads[0], "B8424CCD21");
  EXPECT_FALSE(HasScratch(pc));
  // Nothing of it shows after the exposure when it read back as written.
  const EndOfRun end = RunToEnd(pc, 0, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });
  EXPECT_EQ(end.screen.RowText(10), Placed(1, ""));
  EXPECT_EQ(end.screen.Text(12, 29, 22), "ALL APPEARS TO BE OK \xFB");
}

enum class Strike { kCloseAfterWriting, kRename, kOpenForReading };

// An infector that appends to the scratch bait when it meets one call.
class ScratchInfector : public testsupport::ForwardingServices {
 public:
  ScratchInfector(platform::Services& inner, const CheckPc& pc, Strike strike)
      : ForwardingServices(inner), pc_(pc), strike_(strike) {}

  DosResult<std::uint16_t> Write(Handle handle, const char* bytes, std::uint16_t count) override {
    written_ = handle;
    return ForwardingServices::Write(handle, bytes, count);
  }
  DosError Close(Handle handle) override {
    if (strike_ == Strike::kCloseAfterWriting && written_ == handle) {
      written_.reset();
      Infect("BAIT0.COM");
    }
    return ForwardingServices::Close(handle);
  }
  DosError Rename(std::string_view from, std::string_view to) override {
    if (strike_ == Strike::kRename) {
      Infect("BAIT0.COM");
    }
    return ForwardingServices::Rename(from, to);
  }
  DosResult<Handle> Open(std::string_view path, platform::Access access) override {
    if (strike_ == Strike::kOpenForReading && path.ends_with("BAIT0.EXE")) {
      Infect("BAIT0.EXE");
    }
    return ForwardingServices::Open(path, access);
  }

 private:
  void Infect(std::string_view name) const {
    std::ofstream(pc_.folder().HostPath("C/GUARD/" + std::string(name)),
                  std::ios::binary | std::ios::app)
        << "VIRUS";
  }

  const CheckPc& pc_;
  Strike strike_;
  std::optional<Handle> written_;
};

struct StrikeCase {
  const char* name;
  Strike strike;
};

std::ostream& operator<<(std::ostream& out, const StrikeCase& c) {
  return out << c.name;
}

class ScratchBaitInfected : public testing::TestWithParam<StrikeCase> {};

// A scratch bait that reads back changed is a bait change: the check after
// the exposure shows it on row 10 below the five baits and ends with the
// bait alert and status 5.
TEST_P(ScratchBaitInfected, IsABaitChangeShownAfterTheExposure) {
  CheckPc pc;
  pc.WriteCleanBaits();
  ScratchInfector infector(pc.pc(), pc, GetParam().strike);

  exposure::ExposeBaitFiles(infector);
  EXPECT_FALSE(HasScratch(pc));
  const EndOfRun end = RunToEnd(pc, 5, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });

  ASSERT_EQ(end.status, 5);
  for (int row = 5; row <= 9; ++row) {
    EXPECT_EQ(end.screen.RowText(row).substr(24, 30),
              "BAIT" + std::to_string(row - 4) + ".COM                 OK \xFB");
  }
  EXPECT_EQ(end.screen.RowText(10), Placed(26, "! ERROR BAIT0.EXE CHANGED !"));
  EXPECT_EQ(end.screen.Text(12, 14, 52), "! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !");
}

INSTANTIATE_TEST_SUITE_P(
    Strikes, ScratchBaitInfected,
    testing::Values(StrikeCase{"OnTheCloseAfterWriting", Strike::kCloseAfterWriting},
                    StrikeCase{"OnTheRename", Strike::kRename},
                    StrikeCase{"OnTheOpenForReading", Strike::kOpenForReading}),
    testsupport::CaseName());

struct LeftCase {
  const char* name;
  std::vector<std::string> left;
};

std::ostream& operator<<(std::ostream& out, const LeftCase& c) {
  return out << c.name;
}

class ScratchBaitLeftBehind : public testing::TestWithParam<LeftCase> {};

// A scratch bait an earlier run left (ended during the exposure) is deleted
// before the first bait runs, and the exposure's own then goes through.
TEST_P(ScratchBaitLeftBehind, IsRemovedBeforeTheFirstBaitRuns) {
  CheckPc pc;
  pc.WriteCleanBaits();
  for (const std::string& name : GetParam().left) {
    pc.WriteHome(name, "left by an earlier run");
  }
  // The first bait ends with a code that says it did not start while a
  // scratch bait is still there.
  pc.OnOtherCommand(
      "case $line in *BAIT1.COM*) if ls | grep -qi '^bait0\\.'; then exit 1; fi ;; esac\n"
      "exit 66\n");

  exposure::ExposeBaitFiles(pc.pc());
  EXPECT_EQ(checks::unstartedBait, 0);
  EXPECT_FALSE(HasScratch(pc));
  const EndOfRun end = RunToEnd(pc, 0, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });

  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.screen.Text(12, 29, 22), "ALL APPEARS TO BE OK \xFB");
}

INSTANTIATE_TEST_SUITE_P(Left, ScratchBaitLeftBehind,
                         testing::Values(LeftCase{"AsMade", {"BAIT0.COM"}},
                                         LeftCase{"AsRenamed", {"BAIT0.EXE"}},
                                         LeftCase{"Both", {"BAIT0.COM", "BAIT0.EXE"}},
                                         LeftCase{"InLowerCase", {"bait0.exe"}}),
                         testsupport::CaseName());

struct ScratchFaultCase {
  const char* name;
  testsupport::FaultyServices::Call call;
  DosError error;
  DosError extended;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const ScratchFaultCase& c) {
  return out << c.name;
}

class ScratchBaitFault : public testing::TestWithParam<ScratchFaultCase> {};

// The scratch bait is made where the fingerprints live: a refusal there is
// not expected, and ends the run with the error report, never the all clear.
TEST_P(ScratchBaitFault, EndsTheRunWithTheErrorReport) {
  const ScratchFaultCase& c = GetParam();
  CheckPc pc;
  pc.WriteCleanBaits();
  testsupport::FaultyServices faulty(pc.pc());
  faulty.Inject(c.call, c.error, c.extended);

  EXPECT_EXIT(exposure::ExposeBaitFiles(faulty), testing::ExitedWithCode(255), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScratchBaitFault,
    testing::Values(ScratchFaultCase{"CreateOnAWriteProtectedDisk",
                                     testsupport::FaultyServices::Call::kCreate,
                                     platform::kWriteProtected, 0, "Permission denied"},
                    ScratchFaultCase{"RenameRefused", testsupport::FaultyServices::Call::kRename,
                                     platform::kAccessDenied, 0, "Path/File access error"}),
    testsupport::CaseName());

}  // namespace
}  // namespace checks_test
