#include "host/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "file_operations_pc.h"
#include "host/error_report.h"

namespace host {
namespace {

using testsupport::FaultyServices;
using Call = FaultyServices::Call;

// A device or DOS failure injected into one call of an operation.
struct FaultCase {
  const char* name;
  void (*operation)(platform::Services&);
  Call call;
  platform::DosError error;
  platform::DosError extended = 0;  // 0: the same as error
  const char* message;
};

void ReadSomeHead(platform::Services& pc) {
  ReadHead(pc, "FAULT.BIN", 10);
}
void ReadTheWhole(platform::Services& pc) {
  ReadAll(pc, "FAULT.BIN");
}
void MeasureTheLength(platform::Services& pc) {
  static_cast<void>(FileLength(pc, "FAULT.BIN"));
}
void WriteSome(platform::Services& pc) {
  WriteAt(pc, "FAULT.BIN", 2, "bytes");
}
void WriteAScript(platform::Services& pc) {
  WriteScript(pc, "FAULT.SCR", std::vector<std::string>{"Q"});
}
void ReadMissingHead(platform::Services& pc) {
  ReadHead(pc, "NEW.BIN", 10);
}

const FaultCase kFaultCases[] = {
    {.name = "drive not ready on opening",
     .operation = ReadSomeHead,
     .call = Call::kOpen,
     .error = platform::kDriveNotReady,
     .message = "Disk not ready"},
    {.name = "sharing violation",
     .operation = ReadSomeHead,
     .call = Call::kOpen,
     .error = platform::kAccessDenied,
     .extended = platform::kSharingViolation,
     .message = "Permission denied"},
    {.name = "lock violation",
     .operation = WriteSome,
     .call = Call::kOpen,
     .error = platform::kAccessDenied,
     .extended = platform::kLockViolation,
     .message = "Permission denied"},
    {.name = "access denied",
     .operation = WriteSome,
     .call = Call::kOpen,
     .error = platform::kAccessDenied,
     .extended = platform::kAccessDenied,
     .message = "Path/File access error"},
    {.name = "no handle left",
     .operation = ReadTheWhole,
     .call = Call::kOpen,
     .error = platform::kTooManyOpenFiles,
     .message = "Too many files"},
    {.name = "write-protected disk on creating",
     .operation = ReadMissingHead,
     .call = Call::kCreate,
     .error = platform::kWriteProtected,
     .message = "Permission denied"},
    {.name = "write-protected disk on script",
     .operation = WriteAScript,
     .call = Call::kCreate,
     .error = platform::kWriteProtected,
     .message = "Permission denied"},
    {.name = "bad sector on reading",
     .operation = ReadSomeHead,
     .call = Call::kRead,
     .error = platform::kCrcError,
     .message = "Disk-media error"},
    {.name = "unknown medium on seeking",
     .operation = ReadTheWhole,
     .call = Call::kSeek,
     .error = platform::kUnknownMedia,
     .message = "Disk-media error"},
    {.name = "general failure on measuring",
     .operation = MeasureTheLength,
     .call = Call::kSeek,
     .error = platform::kGeneralFailure,
     .message = "Device I/O error"},
    {.name = "drive not ready on writing",
     .operation = WriteSome,
     .call = Call::kWrite,
     .error = platform::kDriveNotReady,
     .message = "Disk not ready"},
    {.name = "write fault",
     .operation = WriteAScript,
     .call = Call::kWrite,
     .error = platform::kWriteFault,
     .message = "Device I/O error"},
    {.name = "general failure on seeking",
     .operation = WriteSome,
     .call = Call::kSeek,
     .error = platform::kGeneralFailure,
     .message = "Device I/O error"},
    {.name = "drive gone",
     .operation = ReadSomeHead,
     .call = Call::kOpen,
     .error = platform::kInvalidDrive,
     .message = "Device unavailable"},
    {.name = "missing directory",
     .operation = WriteSome,
     .call = Call::kOpen,
     .error = platform::kPathNotFound,
     .message = "Path not found"},
};

TEST_F(FileOperationsTest, InjectedFaultsCloseTheFileAndReport) {
  pc_.WriteHostFile("C/FAULT.BIN", "0123456789");
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    FaultyServices services(*inner_);
    services.Inject(c.call, c.error, c.extended);
    EXPECT_EXIT(c.operation(services), testing::ExitedWithCode(255), Report(c.message));
  }
}

}  // namespace
}  // namespace host
