#include "host/error_report.h"

#include <cstdint>
#include <string>

#include "platform/program_main.h"

namespace host {
namespace {

constexpr std::string_view kModuleName = "BAITWARD";
constexpr std::uint32_t kShortWaitTicks = 9;

void AppendHex4(std::string& out, std::uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kDigits[(value >> shift) & 0xF];
  }
}

}  // namespace

[[noreturn]] __attribute__((noinline)) void Fail(platform::Services& pc, std::string_view message) {
  // The failing place is the caller's return address, taken relative to this
  // function so that it stays the same from run to run of one build.
  const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  const auto base = reinterpret_cast<std::uintptr_t>(&Fail);
  const auto place = static_cast<std::uint32_t>(caller - base);
  pc.ReportFailure(message);

  std::string report = "\r\n";
  report += message;
  report += " in module ";
  report += kModuleName;
  report += " at address ";
  AppendHex4(report, place >> 16);
  report += ':';
  AppendHex4(report, place & 0xFFFF);
  report += "\r\n";
  pc.WriteStandardOutput(report);

  if (pc.StandardInputIsConsole() && pc.StandardOutputIsConsole()) {
    pc.WriteStandardOutput("\r\nHit any key to return to system");
    pc.WaitTicks(kShortWaitTicks);
    while (pc.TakeKey()) {
    }
    pc.WaitKey();
    pc.WriteStandardOutput("\r\n");
  }
  pc.Exit(255);
  __builtin_unreachable();
}

std::string_view MessageForDosError(platform::Services& pc, platform::DosError error) {
  switch (error) {
    case platform::kFileNotFound:
      return kFileNotFound;
    case platform::kPathNotFound:
      return kPathNotFound;
    case platform::kTooManyOpenFiles:
      return kTooManyFiles;
    case platform::kAccessDenied: {
      const platform::DosError extended = pc.ExtendedError();
      if (extended == platform::kSharingViolation || extended == platform::kLockViolation) {
        return kPermissionDenied;
      }
      return kPathFileAccessError;
    }
    case platform::kInsufficientMemory:
      return kOutOfMemory;
    case platform::kInvalidDrive:
      return kDeviceUnavailable;
    case platform::kWriteProtected:
    case platform::kSharingViolation:
    case platform::kLockViolation:
      return kPermissionDenied;
    case platform::kDriveNotReady:
      return kDiskNotReady;
    case platform::kCrcError:
    case platform::kSeekError:
    case platform::kUnknownMedia:
    case platform::kSectorNotFound:
      return kDiskMediaError;
    default:
      return kDeviceIoError;
  }
}

}  // namespace host

// Outside the namespace, as ProgramMain is: program_main.h declares both.
[[noreturn]] void ProgramOutOfMemory(platform::Services& pc) {
  host::Fail(pc, host::kOutOfStringSpace);
}
