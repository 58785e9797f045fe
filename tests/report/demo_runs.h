#pragma once

// The checker on a fresh copy of the demo PC, run for the report tests.

#include <string>
#include <string_view>

#include "demo_pc.h"
#include "report_run.h"

namespace report {

// The name the checker says its lines under: the file it is started as.
inline constexpr std::string_view kCheckerName = "BAITWARD.EXE";

// BAITWARD.EXE of C:\GUARD on the demo PC, started in C:\GUARD with an
// optional argument, as cron starts it: no terminal, standard output and
// errors in the PC's folder (output.txt and errors.txt).
inline ProgramRun CheckerRun(const e2e::DemoPc& pc, std::string_view argument = {}) {
  const e2e::TerminalRun terminalRun = pc.Checker(argument);
  ProgramRun run;
  run.argv = terminalRun.argv;
  run.workingDirectory = terminalRun.workingDirectory;
  run.environment = terminalRun.environment;
  run.standardOutputFile = pc.HostPath("output.txt");
  run.standardErrorFile = pc.HostPath("errors.txt");
  return run;
}

}  // namespace report
