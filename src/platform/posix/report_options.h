#pragma once

// The GNU options the checker takes on this host, before its DOS switch: the
// reports for programs and quiet runs. The switch and what follows it keep the
// DOS rules.

#include <string>

namespace platform::posix {

// What the run's report at the exit is to be: nothing on standard output when
// all is clear (quiet), one JSON object, or one line for a monitoring system.
struct ReportOptions {
  bool quiet = false;
  bool json = false;
  bool monitoring = false;

  // Whether standard output is the report's alone, with no screen text.
  bool Any() const { return quiet || json || monitoring; }
};

enum class ArgumentsAsk { kRun, kHelp, kVersion, kUsageError };

struct CheckerArguments {
  ArgumentsAsk ask = ArgumentsAsk::kRun;
  ReportOptions options;
  // The index in argv of the first argument of the DOS command tail.
  int tailStart = 1;
  // For a usage error: what was wrong, GNU style ("unrecognized option '-x'").
  std::string problem;
};

// Reads argv[1] on: options until "--" or the first argument that is none
// (the switch), which begins the tail. "--help" and "--version" answer at
// once, as GNU programs do. Any other argument beginning with "-" is a usage
// error, before the switch and after it (an option there would otherwise be
// taken as a second word of the tail, which means a normal run), and so is
// asking for two reports on standard output at once.
CheckerArguments ReadCheckerArguments(int argc, const char* const* argv);

// The GNU usage line of the checker, "Usage: NAME [OPTION]... [SWITCH]".
std::string CheckerUsageLine(const std::string& name);

}  // namespace platform::posix
