#include "platform/posix/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "platform/posix/clock.h"
#include "platform/posix/cp437.h"

namespace platform::posix {
namespace {

// The BIOS holds 15 keys; further keys are lost, as on the PC.
constexpr std::size_t kBufferKeys = 15;
// How long the rest of an escape sequence may take before ESC counts alone.
constexpr std::int64_t kEscapeNanoseconds = 50'000'000;

// PC scan codes of the keys that give the ASCII characters 32-127 (US layout).
constexpr std::array<std::uint8_t, 96> kScanCodes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,  // xyz{|}~ DEL
};

KeyCode WithScan(std::uint8_t scan, std::uint8_t character) {
  return static_cast<KeyCode>(scan << 8 | character);
}

KeyCode KeyOfByte(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return 0x0300;
    case 0x08:
    case 0x7F:
      return 0x0E08;
    case 0x09:
      return 0x0F09;
    case 0x0D:
      return kEnterKey;
    case 0x1B:
      return 0x011B;
    default:
      break;
  }
  if (byte < 0x20) {
    // Ctrl with a letter or one of @ [ \ ] ^ _ gives that key's scan code.
    return WithScan(kScanCodes[byte + 0x40 - 0x20], byte);
  }
  return WithScan(kScanCodes[byte - 0x20], byte);
}

// The scan code of a key without a character named by the final byte of
// "ESC [ x", "ESC O x" or by the number of "ESC [ n ~".
std::optional<std::uint8_t> ScanOfLetter(char final) {
  switch (final) {
    case 'A':
      return 0x48;  // up
    case 'B':
      return 0x50;  // down
    case 'C':
      return 0x4D;  // right
    case 'D':
      return 0x4B;  // left
    case 'H':
      return 0x47;  // home
    case 'F':
      return 0x4F;  // end
    case 'P':
      return 0x3B;  // F1
    case 'Q':
      return 0x3C;  // F2
    case 'R':
      return 0x3D;  // F3
    case 'S':
      return 0x3E;  // F4
    default:
      return std::nullopt;
  }
}

std::optional<std::uint8_t> ScanOfNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return 0x47;  // home
    case 2:
      return 0x52;  // insert
    case 3:
      return 0x53;  // delete
    case 4:
    case 8:
      return 0x4F;  // end
    case 5:
      return 0x49;  // page up
    case 6:
      return 0x51;  // page down
    case 11:
      return 0x3B;  // F1 to F5
    case 12:
      return 0x3C;
    case 13:
      return 0x3D;
    case 14:
      return 0x3E;
    case 15:
      return 0x3F;
    case 17:
      return 0x40;  // F6 to F10
    case 18:
      return 0x41;
    case 19:
      return 0x42;
    case 20:
      return 0x43;
    case 21:
      return 0x44;
    case 23:
      return 0x85;  // F11, F12
    case 24:
      return 0x86;
    default:
      return std::nullopt;
  }
}

// The code page 437 character of a UTF-8 sequence typed on the terminal.
std::optional<std::uint8_t> Cp437OfUtf8(std::string_view sequence) {
  for (int character = 128; character < 256; ++character) {
    if (Cp437ToUtf8(static_cast<std::uint8_t>(character)) == sequence) {
      return static_cast<std::uint8_t>(character);
    }
  }
  return std::nullopt;
}

enum class Parsed { kKey, kIgnored, kIncomplete };

// Parses one escape sequence at the front of bytes (bytes[0] is ESC).
Parsed ParseEscape(std::string_view bytes, std::size_t& length, KeyCode& key) {
  if (bytes.size() < 2) {
    return Parsed::kIncomplete;
  }
  char introducer = bytes[1];
  if (introducer == 'O') {
    if (bytes.size() < 3) {
      return Parsed::kIncomplete;
    }
    length = 3;
    std::optional<std::uint8_t> scan = ScanOfLetter(bytes[2]);
    key = scan ? WithScan(*scan, 0) : 0;
    return scan ? Parsed::kKey : Parsed::kIgnored;
  }
  if (introducer != '[') {
    length = 1;
    key = 0x011B;
    return Parsed::kKey;
  }
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) {
      return Parsed::kIncomplete;
    }
    length = 4;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
      key = WithScan(static_cast<std::uint8_t>(0x3B + bytes[3] - 'A'), 0);
      return Parsed::kKey;
    }
    return Parsed::kIgnored;
  }
  // ESC [ parameters final: parameters are digits and ';', modifiers ignored.
  std::size_t index = 2;
  int number = 0;
  bool firstNumber = true;
  while (index < bytes.size()) {
    char c = bytes[index];
    if (c >= '0' && c <= '9') {
      if (firstNumber && number < 1000) {
        number = number * 10 + (c - '0');
      }
    } else if (c == ';') {
      firstNumber = false;
    } else if (c >= 0x40 && c <= 0x7E) {
      length = index + 1;
      std::optional<std::uint8_t> scan = c == '~' ? ScanOfNumber(number) : ScanOfLetter(c);
      key = scan ? WithScan(*scan, 0) : 0;
      return scan ? Parsed::kKey : Parsed::kIgnored;
    } else if (c < 0x20 || c > 0x3F) {
      length = index;
      return Parsed::kIgnored;
    }
    ++index;
  }
  return Parsed::kIncomplete;
}

std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

}  // namespace

void ParseKeys(std::string& bytes, bool atEnd, std::deque<KeyCode>& keys) {
  std::size_t position = 0;
  while (position < bytes.size()) {
    std::string_view rest = std::string_view(bytes).substr(position);
    std::uint8_t lead = static_cast<std::uint8_t>(rest[0]);
    if (lead == 0x1B) {
      std::size_t length = 1;
      KeyCode key = 0x011B;
      Parsed parsed = ParseEscape(rest, length, key);
      if (parsed == Parsed::kIncomplete) {
        if (!atEnd) {
          break;
        }
        // What arrived is all there is: ESC alone, the rest as typed.
        length = 1;
        key = 0x011B;
        parsed = Parsed::kKey;
      }
      if (parsed == Parsed::kKey) {
        keys.push_back(key);
      }
      position += length;
    } else if (lead >= 0x80) {
      std::size_t length = Utf8Length(lead);
      if (rest.size() < length && !atEnd) {
        break;
      }
      length = std::min(length, rest.size());
      std::optional<std::uint8_t> character = Cp437OfUtf8(rest.substr(0, length));
      if (character) {
        keys.push_back(*character);
      }
      position += length;
    } else {
      keys.push_back(KeyOfByte(lead));
      ++position;
    }
  }
  bytes.erase(0, position);
}

void Keyboard::Push(KeyCode key) {
  if (buffer_.size() < kBufferKeys) {
    buffer_.push_back(key);
  }
}

void Keyboard::Append(std::deque<KeyCode>& keys) {
  for (KeyCode key : keys) {
    Push(key);
  }
}

bool Keyboard::ReadTerminal(std::int64_t timeoutNanoseconds) {
  if (ended_ || !terminal_.Open()) {
    return false;
  }
  std::int64_t deadline = MonotonicNanoseconds() + timeoutNanoseconds;
  std::size_t before = buffer_.size();
  while (true) {
    std::int64_t now = MonotonicNanoseconds();
    std::int64_t left = std::max<std::int64_t>(0, deadline - now);
    if (!pending_.empty()) {
      left = std::min(left, std::max<std::int64_t>(0, pendingSince_ + kEscapeNanoseconds - now));
    }
    pollfd terminalPoll{terminal_.Descriptor(), POLLIN, 0};
    timespec timeout{static_cast<time_t>(left / 1'000'000'000LL),
                     static_cast<long>(left % 1'000'000'000LL)};
    int ready = ppoll(&terminalPoll, 1, &timeout, nullptr);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    std::deque<KeyCode> keys;
    if (ready > 0) {
      char bytes[64];
      ssize_t got = read(terminal_.Descriptor(), bytes, sizeof bytes);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        continue;
      }
      if (got <= 0) {
        ended_ = true;
        ParseKeys(pending_, true, keys);
        Append(keys);
        return buffer_.size() > before;
      }
      if (pending_.empty()) {
        pendingSince_ = MonotonicNanoseconds();
      }
      pending_.append(bytes, static_cast<std::size_t>(got));
      ParseKeys(pending_, false, keys);
    } else if (!pending_.empty() && MonotonicNanoseconds() - pendingSince_ >= kEscapeNanoseconds) {
      ParseKeys(pending_, true, keys);
    }
    Append(keys);
    if (buffer_.size() > before) {
      return true;
    }
    if (ready <= 0 && MonotonicNanoseconds() >= deadline) {
      return false;
    }
  }
}

std::optional<KeyCode> Keyboard::Take() {
  ReadTerminal(0);
  if (buffer_.empty()) {
    return std::nullopt;
  }
  KeyCode key = buffer_.front();
  buffer_.pop_front();
  return key;
}

KeyCode Keyboard::Wait() {
  while (buffer_.empty()) {
    if (ended_ || !terminal_.Open()) {
      return kEnterKey;
    }
    ReadTerminal(TicksToNanoseconds(18));
  }
  KeyCode key = buffer_.front();
  buffer_.pop_front();
  return key;
}

void Keyboard::WaitTicks(std::uint32_t ticks) {
  // Without a terminal no one watches the screen: a pause would only cost
  // the run its time (six seconds of a normal one under cron).
  if (!terminal_.Open()) {
    return;
  }
  std::int64_t deadline = MonotonicNanoseconds() + TicksToNanoseconds(ticks);
  if (ended_) {
    SleepUntil(deadline);
    return;
  }
  // Keys typed before the call are the buffer's, and do not end the wait.
  ReadTerminal(0);
  while (true) {
    std::int64_t left = deadline - MonotonicNanoseconds();
    if (left <= 0 || ReadTerminal(left)) {
      return;
    }
    if (ended_) {
      SleepUntil(deadline);
      return;
    }
  }
}

}  // namespace platform::posix
