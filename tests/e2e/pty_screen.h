#pragma once

// Runs a program in an 80x25 pseudo-terminal, reads what it draws back with a
// terminal emulator (libvterm), answers it with scripted keys and gives the
// screen as a PC text screen: code page 437 characters and attribute bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// One cell as the PC text screen holds it.
struct ScreenCell {
  std::uint8_t character = ' ';  // code page 437
  // PC colour numbers (1 blue, 4 red, ...): foreground 0-15, background 0-15
  // as drawn though only 0-7 exist on the PC. The terminal's default colours
  // read as 7 and 0; a colour outside the 16 reads as -1.
  int foreground = 7;
  int background = 0;
  bool blink = false;

  // The PC attribute byte: blink in bit 7, background in bits 4-6,
  // foreground in bits 0-3.
  std::uint8_t Attribute() const;
};

// A position on the screen, rows 1-25 and columns 1-80 as the system counts.
struct ScreenPosition {
  int row = 1;
  int column = 1;
  bool operator==(const ScreenPosition&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Rows 1-25, columns 1-80.
  const ScreenCell& CellAt(int row, int column) const;
  ScreenCell& CellAt(int row, int column);
  // The 80 characters of a row, in code page 437.
  std::string RowText(int row) const;
  // The first row (1-25) whose text holds the code page 437 text, if any.
  std::optional<int> RowOf(std::string_view cp437) const;
  bool Shows(std::string_view cp437) const { return RowOf(cp437).has_value(); }

  ScreenPosition Cursor() const { return cursor_; }
  void SetCursor(ScreenPosition cursor) { cursor_ = cursor; }

  // The screen in video-memory layout: for each cell, row by row, the
  // character byte and then the attribute byte (4,000 bytes).
  std::string VideoMemory() const;
  // The screen as UTF-8 lines with the cursor position, for failure messages.
  std::string Dump() const;

 private:
  std::array<ScreenCell, kRows * kColumns> cells_{};
  ScreenPosition cursor_{};
};

// A scripted key press: bytes sent to the terminal when the trigger is met.
// Steps fire in order; a step waits for the one before it.
struct KeyStep {
  // Code page 437 text: the step fires when this text next appears on the
  // screen (when it is showing as the wait begins, it must go away first).
  // Empty: the step fires atMs milliseconds after the start.
  std::string whenText;
  int atMs = 0;
  std::string keys;
  // When not 0, the keys are sent again every repeatMs milliseconds until
  // the next step fires or the program ends: for a program that may discard
  // keys typed before it waits.
  int repeatMs = 0;
};

// What to run and how.
struct TerminalRun {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH when it has no '/'
  std::string workingDirectory;   // empty: the caller's
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::string standardInputFile;                                 // empty: the terminal
  std::string standardOutputFile;                                // empty: the terminal
  std::vector<KeyStep> keys;
  int timeoutMs = 30000;
  // The terminal starts without echo, as a PC shows no key the program does
  // not write itself: keys sent just as the program ends and hands the
  // terminal back then cannot show up on the screen.
  bool echo = false;
};

// What came of a run.
struct TerminalResult {
  Screen screen;                    // the last screen
  std::optional<int> exitStatus;    // none when it was killed by a signal or timed out
  int signal = 0;                   // the signal that ended it, if any
  bool timedOut = false;            // killed after timeoutMs
  std::string output;               // every byte written to the terminal
  std::vector<Screen> stepScreens;  // the screen as each key step fired
  std::vector<int> stepTimesMs;     // when each key step fired, from the start
  int endTimeMs = 0;                // when the program ended, from the start
  std::int64_t ownCpuNs = -1;       // the program's own CPU time, its children excluded
  int bells = 0;                    // bell characters the terminal received

  // Exit, timing, key steps and the last screen, for failure messages.
  std::string Describe() const;
};

// Starts argv in a new 80x25 pseudo-terminal (its controlling terminal, and
// its standard input and output unless redirected), feeds everything it
// writes to the emulator, sends the key steps, and waits for it to end. A
// program still running after timeoutMs is killed with its process group.
TerminalResult RunInTerminal(const TerminalRun& run);

// Key text with C escapes: \r \n \t \e \\ and \xHH.
std::string UnescapeKeys(std::string_view text);

}  // namespace e2e
