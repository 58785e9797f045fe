#pragma once

// The controlling terminal, opened only when the program first draws or
// reads a key, so that a program that does neither never touches it.

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

enum class TerminalUse {
  kNone,                 // cells are kept, nothing is drawn or written as text, no key is read
  kControllingTerminal,  // /dev/tty
  kDescriptor,           // a terminal already open, such as a test's pseudo-terminal
};

// The size of a terminal in character cells.
struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

class Terminal {
 public:
  // descriptor is the terminal for kDescriptor; it stays the caller's.
  explicit Terminal(TerminalUse use, int descriptor = -1)
      : use_(use), givenDescriptor_(descriptor) {}
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Opens the terminal on first use and puts it in raw mode; false when
  // there is none.
  bool Open();
  // Whether the terminal has been opened.
  bool IsOpen() const { return descriptor_ >= 0; }
  // The terminal's descriptor; -1 when it is not open.
  int Descriptor() const { return descriptor_; }
  // The size of the open terminal; none when it is not open or does not say.
  std::optional<TerminalSize> Size() const;
  // Whether what is written to descriptor shows on this terminal (opened
  // or not): for the controlling terminal, whether descriptor is it.
  bool Shows(int descriptor) const;

  // Writes all bytes to the terminal, if it is open.
  void Write(std::string_view bytes);
  // Gives the terminal back its own (cooked) mode, for a child or the exit.
  void Restore();
  // Takes raw mode again after Restore.
  void Resume();

 private:
  TerminalUse use_;
  int givenDescriptor_;
  bool triedOpen_ = false;
  bool raw_ = false;
  int descriptor_ = -1;
  termios saved_{};
};

}  // namespace platform::posix
