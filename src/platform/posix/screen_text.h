#pragma once

// The text of each screen a run shows, for a standard output that is no
// terminal: cron mail and the journal then carry what the run found.

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/posix/terminal_screen.h"

namespace platform::posix {

// The characters of the 80x25 screen, row by row.
using ScreenCharacters = std::array<std::uint8_t, kScreenRows * kScreenColumns>;

// The rows that hold more than blanks, in UTF-8 as the terminal shows code
// page 437, leading blanks kept and trailing ones cut, each ending in "\n";
// empty for a blank screen.
std::string ScreenRowsText(const ScreenCharacters& characters);

// Writes each screen of a run once, with its final text, as ScreenRowsText
// with a blank line between screens.
//
// The screen is looked at whenever the user would see it as it stands: at
// each wait and program run, before a bell, at the report and at the end. A
// look that finds the last one's text still in place (and perhaps more)
// finds the same screen, further drawn; one that finds that text drawn over
// finds a new screen, and the last look held the old one's final text. A
// clear ends a screen at once, with the text it had before it began to go.
// So a screen drawn in steps with a pause or a bell between them (a check's
// lines, then its verdict) comes out once and whole, and what was drawn
// after a screen's last wait is still in it. Text put over text while a
// screen is drawn (a title over a frame's edge, spaces and all) is no look:
// no one saw it.
class ScreenText {
 public:
  // Writes to descriptor; with -1, does nothing.
  explicit ScreenText(int descriptor = -1) : descriptor_(descriptor) {}

  // Before a cell of screen is given cell.
  void BeforePut(const TerminalScreen& screen, int row, int column, Cell cell);
  // A moment the screen is shown as it stands: a wait or a program run.
  void Look(const TerminalScreen& screen);
  // Writes the screen unless it is written already: before the report, at
  // the end of the run.
  void EndScreen(const TerminalScreen& screen);
  // Before other bytes go to the same descriptor (a bell): a look, so that
  // they come after the screens that ended before them.
  void OtherOutput(const TerminalScreen& screen);

 private:
  void LookAt(const ScreenCharacters& characters);
  void Write(const ScreenCharacters& characters);

  int descriptor_;
  ScreenCharacters looked_{};
  bool lookedWritten_ = true;
  bool changedSinceLook_ = false;
  bool wroteAny_ = false;
  // Cells that are not blank; the screen before the erasure under way.
  int shownCells_ = 0;
  bool erasing_ = false;
  ScreenCharacters beforeErasure_{};
};

}  // namespace platform::posix
