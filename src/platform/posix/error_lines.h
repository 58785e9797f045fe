#pragma once

// What the POSIX host says on standard error besides the screen, GNU style
// ("program: what"): why a run ended in the error report, and that the
// terminal is too small for the screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/failure_memory.h"
#include "platform/posix/terminal.h"

namespace platform::posix {

// The name the program was started by, without its folder: baitward, getpart...
std::string_view ProgramName();

// text as it may reach a terminal: each control character (C0, DEL and C1,
// the last as UTF-8 too) and each byte that is no part of UTF-8 written as
// \xNN, so that a name cannot move the cursor, clear the screen or end the
// line. Everything else, backslashes included, is kept.
std::string EscapedForTerminal(std::string_view text);

// The lines for a run that ended in the report with message: the failed
// file's full DOS path before the message when the failure came from a call
// given a file, and, for a settings file missing on a PC that is the machine
// itself (no DOSPC), a line saying so and how to name a PC. The program's
// name and the path are EscapedForTerminal. No line ends in "\n".
std::vector<std::string> FailureLines(std::string_view program, std::string_view message,
                                      const std::optional<FailedFile>& failed, bool pcIsTheMachine);

// Whether message is the report's for input that ended while a key was awaited.
bool IsInputEndedMessage(std::string_view message);

// The line for a fingerprint file found missing when no key could be read to
// rebuild it: its full DOS path, and the command that makes the files anew.
std::string MissingFingerprintLine(std::string_view program, std::string_view dosPath);

// The notice for a terminal smaller than the 80x25 screen.
std::string TerminalSizeNotice(std::string_view program, TerminalSize size);

// Lines for standard error, each written where it can be read. When standard
// error is the terminal the screen is drawn on, a line written at once would
// land in the middle of the PC's screen and be drawn over: such lines wait
// until the run hands the terminal back.
class ErrorLines {
 public:
  explicit ErrorLines(const Terminal& terminal) : terminal_(terminal) {}
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;

  // Whether standard error is the terminal the screen is drawn on.
  bool OnScreenTerminal() const;
  // Writes a line now, or at the end when standard error is that terminal.
  void Notice(std::string_view line);
  // Keeps a line for the end of the run, after all other output.
  void AtEnd(std::string_view line);
  // Writes the lines kept, once the terminal has been given back.
  void Finish();

 private:
  const Terminal& terminal_;
  std::vector<std::string> held_;
};

}  // namespace platform::posix
