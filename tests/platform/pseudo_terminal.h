#pragma once

// A pseudo-terminal pair for tests of drawing and keys: the program side
// (the slave, what the platform opens) and the test side (the master).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace platformtest {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{25, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      master_ = slave_ = -1;
    }
  }
  ~PseudoTerminal() {
    if (master_ >= 0)
      close(master_);
    if (slave_ >= 0)
      close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0; }
  int Slave() const { return slave_; }
  int Master() const { return master_; }

  // Types bytes as the user would.
  void Type(std::string_view bytes) const {
    ssize_t ignored = write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }
  // Everything the program has drawn since the last call.
  std::string Drawn() const {
    std::string bytes;
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 20) > 0) {
      char chunk[4096];
      ssize_t got = read(master_, chunk, sizeof chunk);
      if (got <= 0)
        break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  // Whether the program side is in its own line-by-line (cooked) mode.
  bool IsCooked() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace platformtest
