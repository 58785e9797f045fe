#include "platform/posix/terminal_codes.h"

#include <term.h>

namespace platform::posix {
namespace {

// Where tputs puts its bytes; it takes a function of one byte only.
std::string* expanded = nullptr;

int KeepByte(int byte) {
  expanded->push_back(static_cast<char>(byte));
  return byte;
}

// The bytes of a capability as tputs sends them, its padding included.
std::string Expanded(const char* capability) {
  std::string bytes;
  if (capability == nullptr) {
    return bytes;
  }
  expanded = &bytes;
  tputs(capability, 1, KeepByte);
  expanded = nullptr;
  return bytes;
}

// A string capability; empty when the entry lacks it or cancels it.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return {};
  }
  return value;
}

std::string WithParameters(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) {
    return {};
  }
  return Expanded(tiparm(capability.c_str(), first, second));
}

}  // namespace

TerminalCodes TerminalCodes::ForTerm(int descriptor) {
  TerminalCodes codes;
  // Each call reads TERM anew; the entry read before is given back first.
  if (cur_term != nullptr) {
    del_curterm(cur_term);
  }
  int found = 0;
  if (setupterm(nullptr, descriptor, &found) != 0 || found != 1) {
    return codes;
  }
  codes.cursorAddress_ = Capability("cup");
  codes.clear_ = Expanded(Capability("clear").c_str());
  codes.plain_ = Expanded(Capability("sgr0").c_str());
  codes.reset_ = codes.plain_ + Expanded(Capability("op").c_str());
  codes.foreground_ = Capability("setaf");
  codes.background_ = Capability("setab");
  codes.bold_ = Expanded(Capability("bold").c_str());
  codes.blink_ = Expanded(Capability("blink").c_str());
  codes.saveCursor_ = Expanded(Capability("sc").c_str());
  codes.restoreCursor_ = Expanded(Capability("rc").c_str());
  codes.colours_ = tigetnum("colors");
  return codes;
}

std::string TerminalCodes::MoveTo(int row, int column) const {
  return WithParameters(cursorAddress_, row, column);
}

std::string TerminalCodes::Attribute(std::uint8_t attribute) const {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  // Both colours are given where the terminal has colours; without, the
  // terminal's own are the ones to keep.
  std::string bytes = colours_ >= 8 ? plain_ : reset_;
  if (foreground >= 8 && colours_ < 16) {
    bytes += bold_;
  }
  if ((attribute & 0x80) != 0) {
    bytes += blink_;
  }
  if (colours_ >= 8) {
    const int bright = foreground >= 8 && colours_ >= 16 ? 8 : 0;
    bytes += WithParameters(foreground_, bright + AnsiColourOf(foreground & 7));
    bytes += WithParameters(background_, AnsiColourOf(background));
  }
  return bytes;
}

}  // namespace platform::posix
