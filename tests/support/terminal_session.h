#pragma once

// A program started as the leader of a session of its own, with a fresh
// pseudo-terminal as its controlling terminal and standard handles, as a
// login starts a shell: for tests of how a program ends, what it leaves of
// the terminal's mode and of the processes it started.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session_members.h"

namespace testsupport {

class TerminalSession {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  TerminalSession(const std::vector<std::string>& argv, const std::string& directory,
                  const Environment& environment) {
    winsize size{25, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      master_ = slave_ = -1;
      return;
    }
    tcgetattr(slave_, &modeAtStart_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int handle = 0; handle < 3; ++handle) {
        dup2(slave_, handle);
      }
      close(master_);
      close(slave_);
      // Every signal as a login leaves it, whatever the test was started
      // from: a parent that ignored one (Python ignores SIGXFSZ and SIGPIPE)
      // would otherwise have it ignored in the program too.
      for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
        signal(signalNumber, SIG_DFL);
      }
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // Signals that dump core by default leave no core in the test's folders.
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      setenv("TERM", "xterm-256color", 1);
      for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
      }
      std::vector<char*> arguments;
      for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
      }
      arguments.push_back(nullptr);
      if (chdir(directory.c_str()) == 0) {
        execv(arguments[0], arguments.data());
      }
      _exit(127);
    }
  }

  // Ends whatever is left of the session and closes the terminal.
  ~TerminalSession() {
    if (pid_ > 0) {
      for (pid_t member : LiveMembers()) {
        kill(member, SIGKILL);
      }
      if (!status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (master_ >= 0) {
      close(master_);
    }
    if (slave_ >= 0) {
      close(slave_);
    }
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool ok() const { return master_ >= 0 && pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The terminal's mode before the program started, and now.
  const termios& ModeAtStart() const { return modeAtStart_; }
  termios Mode() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
  }

  // Types bytes on the terminal.
  void Type(std::string_view bytes) const {
    ssize_t ignored = write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }

  // Reads what the program wrote for up to milliseconds; all of it so far.
  const std::string& Read(int milliseconds) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) > 0) {
      char chunk[4096];
      ssize_t got = read(master_, chunk, sizeof chunk);
      if (got > 0) {
        drawn_.append(chunk, static_cast<std::size_t>(got));
      }
    }
    return drawn_;
  }

  // Waits up to milliseconds for the program to end, reading the terminal
  // meanwhile; its wait status, or none while it runs.
  std::optional<int> Wait(int milliseconds) {
    for (int waited = 0; !status_ && waited <= milliseconds; waited += 5) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else {
        Read(5);
      }
    }
    return status_;
  }

  // The processes of the session that still run (zombies do not).
  std::vector<pid_t> LiveMembers() const { return SessionMembers(pid_); }

  // The command line of a process, for failure messages.
  static std::string CommandOf(pid_t pid) {
    std::string text = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : text) {
      c = c == '\0' ? ' ' : c;
    }
    return std::to_string(pid) + ": " + text;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios modeAtStart_{};
  std::string drawn_;
  std::optional<int> status_;
};

// Whether two terminal modes are the same in every flag, character and speed.
inline bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace testsupport
