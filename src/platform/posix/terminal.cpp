#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/signal_ends.h"

namespace platform::posix {

bool Terminal::Open() {
  if (descriptor_ >= 0) {
    return true;
  }
  if (use_ == TerminalUse::kNone || triedOpen_) {
    return false;
  }
  triedOpen_ = true;
  bool given = use_ == TerminalUse::kDescriptor;
  int descriptor = given ? givenDescriptor_ : open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    return false;
  }
  if (tcgetattr(descriptor, &saved_) != 0) {
    if (!given) {
      close(descriptor);
    }
    return false;
  }
  descriptor_ = descriptor;
  // A process ended by a signal while the terminal is raw would leave the
  // user's shell without echo: the end gives the mode back first.
  if (!given) {
    SetEndTerminal(descriptor, saved_);
  }
  Resume();
  return true;
}

Terminal::~Terminal() {
  Restore();
  if (descriptor_ >= 0 && use_ != TerminalUse::kDescriptor) {
    ClearEndTerminal();
    close(descriptor_);
  }
}

std::optional<TerminalSize> Terminal::Size() const {
  winsize size{};
  if (descriptor_ < 0 || ioctl(descriptor_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

bool Terminal::Shows(int descriptor) const {
  if (use_ == TerminalUse::kNone || isatty(descriptor) != 1) {
    return false;
  }
  if (use_ == TerminalUse::kDescriptor) {
    struct stat given;
    struct stat other;
    return fstat(givenDescriptor_, &given) == 0 && fstat(descriptor, &other) == 0 &&
           given.st_rdev == other.st_rdev;
  }
  // A terminal answers its session only to a process it is the controlling
  // terminal of.
  const pid_t session = tcgetsid(descriptor);
  return session != -1 && session == getsid(0);
}

void Terminal::Write(std::string_view bytes) {
  while (descriptor_ >= 0 && !bytes.empty()) {
    ssize_t put = write(descriptor_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void Terminal::Restore() {
  if (descriptor_ >= 0 && raw_) {
    tcsetattr(descriptor_, TCSADRAIN, &saved_);
    raw_ = false;
  }
}

// Keys arrive one by one, unechoed, with Ctrl-S and Ctrl-\ as keys like any
// other; output goes out as it is, so a line feed only moves down, as on DOS.
// Ctrl-C alone still interrupts, so that it stops the run whatever the run
// is doing; Ctrl-Z does not suspend a program that owns the raw terminal.
void Terminal::Resume() {
  if (descriptor_ < 0 || raw_) {
    return;
  }
  termios raw = saved_;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VINTR] = 0x03;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(descriptor_, TCSADRAIN, &raw) == 0) {
    raw_ = true;
  }
}

}  // namespace platform::posix
