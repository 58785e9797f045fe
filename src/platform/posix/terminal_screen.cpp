#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <optional>

#include "platform/posix/cp437.h"
#include "platform/posix/signal_ends.h"

namespace platform::posix {
namespace {

bool Inside(int row, int column) {
  return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

bool SameCell(Cell a, Cell b) {
  return a.character == b.character && a.attribute == b.attribute;
}

}  // namespace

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
  SetEndTerminalText(codes_.Reset() + "\n");
  output_ += codes_.Clear();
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
  output_ += codes_.MoveTo(row, column);
  terminalRow_ = row;
  terminalColumn_ = column;
}

void TerminalScreen::Select(std::uint8_t attribute) {
  if (terminalAttribute_ == attribute) {
    return;
  }
  output_ += codes_.Attribute(attribute);
  terminalAttribute_ = attribute;
}

void TerminalScreen::Flush() {
  if (!anyChanged_ && (!cursorMoved_ || !terminal_.IsOpen())) {
    return;
  }
  if (!Draws() || !terminal_.Open()) {
    changed_.fill(false);
    anyChanged_ = false;
    return;
  }
  if (!started_) {
    Start();
  }
  // Until the program sets the cursor again, it stays where the last text
  // left it, which only the terminal knows.
  bool keepTerminalCursor = !cursorMoved_ && anyChanged_ && codes_.SavesCursor();
  if (keepTerminalCursor) {
    output_ += codes_.SaveCursor();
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
    output_ += codes_.RestoreCursor();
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

// Text moves the cursor as a terminal does: carriage return, line feed,
// backspace, tab; each character (a UTF-8 sequence) one column on, to the
// next line past the last column. Rows past the screen count as its bottom.
void TerminalScreen::TextWritten(std::string_view text) {
  const bool known = terminalRow_ >= 0 && terminalColumn_ >= 0;
  int row = known ? terminalRow_ : textRow_;
  int column = known ? terminalColumn_ : textColumn_;
  if (row >= 0 && column >= 0) {
    for (char byte : text) {
      if (byte == '\r') {
        column = 0;
      } else if (byte == '\n') {
        row = std::min(row + 1, kScreenRows);
      } else if (byte == '\b') {
        column = std::max(column - 1, 0);
      } else if (byte == '\t') {
        column = std::min((column / 8 + 1) * 8, kScreenColumns - 1);
      } else if (byte != '\a' && (static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
        if (column >= kScreenColumns) {
          row = std::min(row + 1, kScreenRows);
          column = 0;
        }
        ++column;
      }
    }
    if (!text.empty()) {
      textNextRow_ = std::max(textNextRow_, column == 0 ? row : row + 1);
    }
  }
  textRow_ = row;
  textColumn_ = column;
  cursorMoved_ = false;
  terminalRow_ = -1;
  terminalColumn_ = -1;
}

// A row shows something when a cell holds a character other than a blank,
// or a blank on a background other than black.
int TerminalScreen::LowestShownRow() const {
  for (int row = kScreenRows - 1; row >= 0; --row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell cell = cells_[row * kScreenColumns + column];
      const bool blank = cell.character == ' ' || cell.character == 0 || cell.character == 0xFF;
      if (!blank || (cell.attribute & 0x70) != 0) {
        return row;
      }
    }
  }
  return -1;
}

void TerminalScreen::LeaveBelow() {
  Flush();
  if (!started_ || !terminal_.IsOpen()) {
    return;
  }
  const int below = std::max(LowestShownRow() + 1, textNextRow_);
  const std::optional<TerminalSize> size = terminal_.Size();
  const int rows = size ? size->rows : kScreenRows;
  output_ += codes_.Reset();
  if (below < rows) {
    output_ += codes_.MoveTo(below, 0);
  } else {
    // The line below the bottom one comes by scrolling, in the colours just reset.
    output_ += codes_.MoveTo(rows - 1, 0);
    output_ += '\n';
  }
  terminal_.Write(output_);
  output_.clear();
  TextWritten();
  terminalAttribute_ = -1;
}

void TerminalScreen::Invalidate() {
  TextWritten();
  terminalAttribute_ = -1;
  for (Drawn& drawn : drawn_) {
    drawn.known = false;
  }
}

}  // namespace platform::posix
