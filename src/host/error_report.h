#pragma once

// The host's error report: the single way in which a failure ends a run.

#include <string_view>

#include "platform/platform.h"

namespace host {

// The messages of the error report, exactly as shown.
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kPathFileAccessError = "Path/File access error";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kTooManyFiles = "Too many files";
inline constexpr std::string_view kDiskFull = "Disk full";
inline constexpr std::string_view kDiskNotReady = "Disk not ready";
inline constexpr std::string_view kDiskMediaError = "Disk-media error";
inline constexpr std::string_view kDeviceIoError = "Device I/O error";
inline constexpr std::string_view kDeviceUnavailable = "Device unavailable";
inline constexpr std::string_view kBadFileName = "Bad file name";
inline constexpr std::string_view kBadRecordNumber = "Bad record number";
inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kOutOfStringSpace = "Out of string space";
inline constexpr std::string_view kInputPastEndOfFile = "Input past end of file";
inline constexpr std::string_view kOverflow = "Overflow";

// Hands message to the platform (ReportFailure), writes the report for it to
// standard output at the cursor, waits for a key when the program was started
// on the console, and ends the run with exit status 255. The failing place
// shown is the caller's.
[[noreturn]] void Fail(platform::Services& pc, std::string_view message);

// Fail for a failure that concerns path although no call refused it: the
// platform is told the file first. Inlined, so that the failing place shown
// is still the caller's.
[[noreturn, gnu::always_inline]] inline void FailOn(platform::Services& pc, std::string_view path,
                                                    std::string_view message) {
  pc.FailureConcerns(path);
  Fail(pc, message);
}

// The report's message for a DOS error code from an operation that failed.
std::string_view MessageForDosError(platform::Services& pc, platform::DosError error);

}  // namespace host
