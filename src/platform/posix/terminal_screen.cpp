#include "platform/posix/terminal_screen.h"

#include "platform/posix/cp437.h"

namespace platform::posix {
namespace {

bool Inside(int row, int column) {
  return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

bool SameCell(Cell a, Cell b) {
  return a.character == b.character && a.attribute == b.attribute;
}

}  // namespace

std::string SgrForAttribute(std::uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  sgr += std::to_string(foreground < 8 ? 30 + AnsiColourOf(foreground)
                                       : 90 + AnsiColourOf(foreground - 8));
  sgr += ';';
  sgr += std::to_string(40 + AnsiColourOf(background));
  if ((attribute & 0x80) != 0) {
    sgr += ";5";
  }
  sgr += 'm';
  return sgr;
}

void TerminalScreen::PutCell(int row, int column, Cell cell) {
  if (!Inside(row, column)) {
    return;
  }
  int index = row * kScreenColumns + column;
  cells_[index] = cell;
  changed_[index] = true;
  anyChanged_ = true;
}

Cell TerminalScreen::GetCell(int row, int column) const {
  return Inside(row, column) ? cells_[row * kScreenColumns + column] : Cell{};
}

void TerminalScreen::SetCursor(int row, int column) {
  if (!Inside(row, column)) {
    return;
  }
  cursorRow_ = row;
  cursorColumn_ = column;
  cursorMoved_ = true;
}

// The screen covers the top left 80x25 cells of the terminal: what an earlier
// program left on a larger one would stay beside it, so all of it is cleared
// once, in the terminal's own colours. A smaller terminal cannot show the
// whole screen, but the run and its checks go on as they would without one.
void TerminalScreen::Start() {
  started_ = true;
  output_ += "\x1b[0m\x1b[H\x1b[2J";
  terminalRow_ = 0;
  terminalColumn_ = 0;
  terminalAttribute_ = -1;
  if (std::optional<TerminalSize> size = terminal_.Size()) {
    if (size->rows < kScreenRows || size->columns < kScreenColumns) {
      notices_.Notice(TerminalSizeNotice(ProgramName(), *size));
    }
  }
}

void TerminalScreen::MoveTo(int row, int column) {
  if (row == terminalRow_ && column == terminalColumn_) {
    return;
  }
  output_ += "\x1b[";
  output_ += std::to_string(row + 1);
  output_ += ';';
  output_ += std::to_string(column + 1);
  output_ += 'H';
  terminalRow_ = row;
  terminalColumn_ = column;
}

void TerminalScreen::Select(std::uint8_t attribute) {
  if (terminalAttribute_ == attribute) {
    return;
  }
  output_ += SgrForAttribute(attribute);
  terminalAttribute_ = attribute;
}

void TerminalScreen::Flush() {
  if (!anyChanged_ && (!cursorMoved_ || !terminal_.IsOpen())) {
    return;
  }
  if (!terminal_.Open()) {
    changed_.fill(false);
    anyChanged_ = false;
    return;
  }
  if (!started_) {
    Start();
  }
  // Until the program sets the cursor again, it stays where the last text
  // left it, which only the terminal knows.
  bool keepTerminalCursor = !cursorMoved_ && anyChanged_;
  if (keepTerminalCursor) {
    output_ +=
        "\x1b"
        "7";
  }
  for (int index = 0; anyChanged_ && index < kScreenRows * kScreenColumns; ++index) {
    if (!changed_[index]) {
      continue;
    }
    changed_[index] = false;
    Drawn& drawn = drawn_[index];
    if (drawn.known && SameCell(drawn.cell, cells_[index])) {
      continue;
    }
    int row = index / kScreenColumns;
    int column = index % kScreenColumns;
    MoveTo(row, column);
    Select(cells_[index].attribute);
    output_ += Cp437ToUtf8(cells_[index].character);
    drawn = {cells_[index], true};
    // Past the last column the terminal waits to wrap; its cursor position
    // is then best given again.
    terminalColumn_ = column + 1 < kScreenColumns ? column + 1 : -1;
  }
  anyChanged_ = false;
  if (keepTerminalCursor) {
    output_ +=
        "\x1b"
        "8";
    terminalRow_ = -1;
    terminalColumn_ = -1;
    terminalAttribute_ = -1;
  }
  if (cursorMoved_) {
    MoveTo(cursorRow_, cursorColumn_);
  }
  terminal_.Write(output_);
  output_.clear();
}

void TerminalScreen::PrepareForText() {
  Flush();
  if (!terminal_.IsOpen()) {
    return;
  }
  if (cursorMoved_) {
    MoveTo(cursorRow_, cursorColumn_);
  }
  Select(textAttribute_);
  terminal_.Write(output_);
  output_.clear();
}

void TerminalScreen::TextWritten() {
  cursorMoved_ = false;
  terminalRow_ = -1;
  terminalColumn_ = -1;
}

void TerminalScreen::Invalidate() {
  TextWritten();
  terminalAttribute_ = -1;
  for (Drawn& drawn : drawn_) {
    drawn.known = false;
  }
}

}  // namespace platform::posix
