#pragma once

// The 80x25 text screen: cells kept in memory and drawn on the terminal, only
// where they changed, in one write before anything else can happen.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/error_lines.h"
#include "platform/posix/terminal.h"

namespace platform::posix {

// The terminal colour number (the n of SGR 30+n) of a PC colour 0-7. The PC
// counts blue, green, red as bits 0, 1, 2, the terminal red, green, blue, so
// the mapping is its own inverse.
constexpr int AnsiColourOf(int pcColour) {
  return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

// The select-graphic-rendition sequence for a PC text attribute: 16
// foreground colours (the bright ones as 90-97), 8 background colours, blink.
std::string SgrForAttribute(std::uint8_t attribute);

class TerminalScreen {
 public:
  // A terminal too small for the screen is told to notices.
  TerminalScreen(Terminal& terminal, ErrorLines& notices)
      : terminal_(terminal), notices_(notices) {}

  // Stores a cell; the first one drawn opens the terminal, clears all of it
  // and checks its size.
  void PutCell(int row, int column, Cell cell);
  Cell GetCell(int row, int column) const;
  void SetCursor(int row, int column);
  void SetTextAttribute(std::uint8_t attribute) { textAttribute_ = attribute; }
  std::uint8_t TextAttribute() const { return textAttribute_; }

  // Draws what changed, and puts the cursor where the program last set it.
  void Flush();
  // Before text reaches the terminal other than through cells (standard
  // output, a child, the exit): flushes, puts the terminal cursor at the
  // screen cursor and selects the text attribute.
  void PrepareForText();
  // After such text: the terminal cursor and colours are where it left them.
  void TextWritten();
  // After a child ran on the terminal: what it shows is no longer known.
  void Invalidate();

 private:
  struct Drawn {
    Cell cell;
    bool known = false;
  };
  void Start();
  void MoveTo(int row, int column);
  void Select(std::uint8_t attribute);

  Terminal& terminal_;
  ErrorLines& notices_;
  bool started_ = false;
  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  std::array<Drawn, kScreenRows * kScreenColumns> drawn_{};
  std::array<bool, kScreenRows * kScreenColumns> changed_{};
  bool anyChanged_ = false;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool cursorMoved_ = false;
  std::uint8_t textAttribute_ = 0x07;

  // What the terminal is known to show: its cursor and its colours.
  std::string output_;
  int terminalRow_ = -1;
  int terminalColumn_ = -1;
  int terminalAttribute_ = -1;
};

}  // namespace platform::posix
