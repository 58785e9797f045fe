#pragma once

// What the POSIX start-up does for one program besides building its PC and
// calling ProgramMain. The start-up gives every program the default; a
// program that needs more on this host defines the hook in a source built
// only into its POSIX program, as the checker does in checker_start.cpp.

#include <string_view>

namespace platform::posix {

// The version every program of the system answers --version with.
inline constexpr std::string_view kPackageVersion = "1.05a";

class PosixServices;

// Calls the program's own entry (program_main.h) on the PC the start-up
// built. Every program's start-up has program_entry.cpp, which hands it the
// services; the tools that read sectors have sector_tool_entry.cpp in its
// place, which hands them the PC's sector reads as well.
int EnterProgram(PosixServices& pc);

// Whether a PC whose sector or disk sources cannot deliver their first
// sector is refused at start, like a PC.INI in error. Default: no.
bool RefusesUnreadableSectorSources();

// Whether the program takes the report options of report_options.h before
// its DOS command tail (and writes the report they ask for at its exit).
// Default: no; its only GNU options are "--help" and "--version", each as
// the whole argument list.
bool TakesReportOptions();

// What a program answers "--help" and "--version" with: its installed name
// ("baitward") and its whole help text, from "Usage:" to its last line.
struct UsageTexts {
  std::string_view name;
  std::string_view help;
};

// The program's usage texts. Default: neither, so that the start-up names the
// program as it was started and gives a short help that points to the manual.
UsageTexts ProgramUsageTexts();

}  // namespace platform::posix
