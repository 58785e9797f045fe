#pragma once

// The 80x25 text screen: cells kept in memory and drawn on the terminal, only
// where they changed, in one write before anything else can happen.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/error_lines.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_codes.h"

namespace platform::posix {

class TerminalScreen {
 public:
  // A terminal too small for the screen is told to notices; codes are the
  // terminal's sequences, and without cursor addressing nothing is drawn.
  TerminalScreen(Terminal& terminal, ErrorLines& notices, TerminalCodes codes = {})
      : terminal_(terminal), notices_(notices), codes_(std::move(codes)) {}

  // Whether the screen is drawn on the terminal at all.
  bool Draws() const { return codes_.AddressesCursor(); }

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
  // After such text: the terminal cursor and colours are where it left them;
  // given the text, where the cursor went is followed for the exit.
  void TextWritten(std::string_view text = {});
  // At the exit: the terminal's own colours, and the cursor at the start of
  // the line below the lowest row drawn (cells that show something, and the
  // text written), so that what comes next neither takes the screen's
  // colours nor writes over it.
  void LeaveBelow();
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
  int LowestShownRow() const;

  Terminal& terminal_;
  ErrorLines& notices_;
  TerminalCodes codes_;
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
  // Where text written past the cells left the cursor: the row below it
  // (or its row, when it ended at the start of one); -1 when none was.
  int textNextRow_ = -1;
  // Where the last text left the terminal cursor, as far as it is known.
  int textRow_ = -1;
  int textColumn_ = -1;
};

}  // namespace platform::posix
