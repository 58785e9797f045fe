#pragma once

// The report of one checker run for programs and people besides the screen:
// the results the checks handed over, the status and its meaning, as one
// JSON object, one monitoring line, a few lines for a quiet run, and one
// line for the system log.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/report_options.h"

namespace platform::posix {

// One object a check looked at, its texts in code page 437 as the screen has them.
struct ReportedObject {
  std::string group;
  std::string object;
  Finding finding = Finding::kUnchanged;
};

// What the report of a run says.
struct RunFacts {
  std::string version;
  // The PC folder; empty for the machine itself (no DOSPC).
  std::string pc;
  // The DOS command tail, less its leading blank.
  std::string switchText;
  std::vector<ReportedObject> objects;
  int status = 0;
  // For an error: the error line's text after the program's name.
  std::string failure;
  std::int64_t startedUnixSeconds = 0;
  std::int64_t milliseconds = 0;
};

// What an exit status of the checker means, as its manual lists it.
std::string_view StatusMeaning(int status);

// One JSON object on one line, ending in "\n".
std::string JsonReport(const RunFacts& facts);

// The monitoring-plugin line "BAITWARD STATE - text | perfdata\n".
std::string MonitoringLine(const RunFacts& facts);
// The plugin's exit code for a status: 0 OK, 2 CRITICAL for a change, 3
// UNKNOWN for an error or a status it cannot place.
int MonitoringStatus(int status);

// What a quiet run writes: nothing when the status is 0; otherwise a line
// for each object changed or missing and one for the status.
std::string QuietFindings(const RunFacts& facts);

// The monitoring line for arguments refused: UNKNOWN, as the plugins'
// convention has it for a usage error.
std::string MonitoringUsageLine(std::string_view problem);

// The system log's line and its priority (notice, alert or err).
std::string SystemLogLine(const RunFacts& facts);
int SystemLogPriority(int status);

// Collects a run's facts and writes its report at the exit.
class RunReport {
 public:
  RunReport(ReportOptions options, std::string pc, std::string switchText);

  void Add(std::string_view group, std::string_view object, Finding finding);
  void Failed(std::string failure) { facts_.failure = std::move(failure); }
  // The object of the last result, if it was found missing.
  const ReportedObject* LastMissing() const;
  const ReportOptions& Options() const { return options_; }

  // Writes the report the options ask for to standard output and the line
  // to the system log; returns the status the program ends with.
  int Finish(int status);

 private:
  ReportOptions options_;
  RunFacts facts_;
  std::int64_t startedNanoseconds_ = 0;
};

}  // namespace platform::posix
