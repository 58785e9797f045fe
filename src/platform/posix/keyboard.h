#pragma once

// The PC keyboard on the terminal: bytes and escape sequences read from the
// terminal in raw mode become BIOS key codes in a keyboard buffer.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/terminal.h"

namespace platform::posix {

// The BIOS key code of Enter, also given by a wait without a keyboard.
inline constexpr KeyCode kEnterKey = 0x1C0D;

// Turns terminal input into key codes. Parse takes complete keys from the
// front of bytes and leaves an unfinished escape sequence there, unless
// atEnd says no more bytes are coming, which makes a lone ESC a key.
void ParseKeys(std::string& bytes, bool atEnd, std::deque<KeyCode>& keys);

class Keyboard {
 public:
  explicit Keyboard(Terminal& terminal) : terminal_(terminal) {}

  // Puts a key into the buffer as if it had been typed.
  void Push(KeyCode key);
  // Takes the first key of the buffer, reading what the terminal holds first.
  std::optional<KeyCode> Take();
  // Waits for a key and takes it; without a keyboard, Enter at once.
  KeyCode Wait();
  // Waits ticks timer ticks, or until a key arrives that was not typed before
  // the call; the key stays in the buffer.
  void WaitTicks(std::uint32_t ticks);

 private:
  // Reads from the terminal for up to timeoutNanoseconds (0: only what
  // waits); returns whether a key was added to the buffer.
  bool ReadTerminal(std::int64_t timeoutNanoseconds);
  void Append(std::deque<KeyCode>& keys);

  Terminal& terminal_;
  std::deque<KeyCode> buffer_;
  std::string pending_;
  std::int64_t pendingSince_ = 0;
  bool ended_ = false;
};

}  // namespace platform::posix
