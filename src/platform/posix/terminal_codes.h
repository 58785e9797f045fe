#pragma once

// The control sequences of the terminal that TERM names, from its terminfo
// entry: what the screen is drawn with, and whether it can be drawn at all.

#include <cstdint>
#include <string>

namespace platform::posix {

// The terminal colour number (the n of setaf) of a PC colour 0-7. The PC
// counts blue, green, red as bits 0, 1, 2, the terminal red, green, blue, so
// the mapping is its own inverse.
constexpr int AnsiColourOf(int pcColour) {
  return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

class TerminalCodes {
 public:
  // No terminal: nothing addresses the cursor, every sequence is empty.
  TerminalCodes() = default;

  // The entry of the terminal named by TERM, for the terminal on descriptor;
  // none (as above) when TERM is unset or names no entry.
  static TerminalCodes ForTerm(int descriptor);

  // Whether the cursor can be put at a row and column: without it the
  // screen cannot be drawn (a dumb terminal, an unknown one).
  bool AddressesCursor() const { return !cursorAddress_.empty(); }
  // Whether the cursor can be saved and restored.
  bool SavesCursor() const { return !saveCursor_.empty() && !restoreCursor_.empty(); }

  // Clears the whole terminal in its own colours and homes the cursor.
  std::string Clear() const { return reset_ + clear_; }
  // Puts the cursor at a row and column counted from 0.
  std::string MoveTo(int row, int column) const;
  // Selects a PC text attribute: its foreground (bright ones as the
  // terminal's colours 8-15, or bold where it has only 8), background, blink.
  std::string Attribute(std::uint8_t attribute) const;
  // The terminal's own colours and no attribute.
  const std::string& Reset() const { return reset_; }
  const std::string& SaveCursor() const { return saveCursor_; }
  const std::string& RestoreCursor() const { return restoreCursor_; }

 private:
  std::string clear_;
  std::string cursorAddress_;  // the capability, still to be given its parameters
  std::string plain_;          // no attribute
  std::string reset_;          // no attribute, the terminal's own colours
  std::string foreground_;
  std::string background_;
  std::string bold_;
  std::string blink_;
  std::string saveCursor_;
  std::string restoreCursor_;
  int colours_ = 0;
};

}  // namespace platform::posix
