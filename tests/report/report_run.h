#pragma once

// A program of the system run as cron runs it (no terminal at all) or in a
// pseudo-terminal of any size, its standard output and errors kept in files,
// and the terminal's text read back with libvterm.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace report {

// A pseudo-terminal and what earlier programs left on it.
struct TerminalOfSize {
  int rows = 25;
  int columns = 80;
  // Written to the terminal just before the program starts.
  std::string earlierOutput;
};

struct ProgramRun {
  std::vector<std::string> argv;  // argv[0] is a path
  std::string workingDirectory;
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::vector<std::string> unsetEnvironment;
  // None: no terminal at all, standard input from /dev/null.
  std::optional<TerminalOfSize> terminal;
  // Files for standard output and errors; empty: the terminal, or /dev/null
  // without one.
  std::string standardOutputFile;
  std::string standardErrorFile;
  // Standard handles (0 to 2) left closed, as a shell's "<&-" leaves them.
  std::vector<int> closedHandles;
  int timeoutMs = 30000;
};

struct ProgramResult {
  std::optional<int> exitStatus;  // none when killed or timed out
  bool timedOut = false;
  std::string terminalOutput;     // every byte written to the terminal
  std::vector<std::string> rows;  // the terminal's rows in UTF-8, trailing blanks cut

  // Exit and the terminal's rows, for failure messages.
  std::string Describe() const;
};

// Runs the program and waits for it; one still running after timeoutMs is
// killed with its session.
ProgramResult RunProgram(const ProgramRun& run);

// The screens of a text report: the lines of each, split at lines that show
// nothing (empty, or bells only).
std::vector<std::vector<std::string>> ReportScreens(const std::string& report);

// The rows of a terminal that hold more than blanks.
std::vector<std::string> ShownRows(const std::vector<std::string>& rows);

}  // namespace report
