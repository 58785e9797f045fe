#include "pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cp437.h"
#include "support/session_members.h"

namespace e2e {

std::uint8_t ScreenCell::Attribute() const {
  return static_cast<std::uint8_t>((blink ? 0x80 : 0) | ((background & 7) << 4) |
                                   (foreground & 15));
}

const ScreenCell& Screen::CellAt(int row, int column) const {
  return cells_.at(static_cast<std::size_t>((row - 1) * kColumns + (column - 1)));
}

ScreenCell& Screen::CellAt(int row, int column) {
  return cells_.at(static_cast<std::size_t>((row - 1) * kColumns + (column - 1)));
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    text += static_cast<char>(CellAt(row, column).character);
  }
  return text;
}

std::optional<int> Screen::RowOf(std::string_view cp437) const {
  for (int row = 1; row <= kRows; ++row) {
    if (RowText(row).find(cp437) != std::string::npos) {
      return row;
    }
  }
  return std::nullopt;
}

std::string Screen::VideoMemory() const {
  std::string memory;
  memory.reserve(cells_.size() * 2);
  for (const ScreenCell& cell : cells_) {
    memory += static_cast<char>(cell.character);
    memory += static_cast<char>(cell.Attribute());
  }
  return memory;
}

std::string Screen::Dump() const {
  std::ostringstream out;
  for (int row = 1; row <= kRows; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", row);
    out << number << Cp437ToUtf8(RowText(row)) << "|\n";
  }
  out << "cursor at row " << cursor_.row << ", column " << cursor_.column << "\n";
  return out.str();
}

std::string TerminalResult::Describe() const {
  std::ostringstream out;
  if (timedOut) {
    out << "timed out";
  } else if (exitStatus) {
    out << "exit status " << *exitStatus;
  } else {
    out << "killed by signal " << signal;
  }
  out << " after " << endTimeMs << " ms; " << stepTimesMs.size() << " key step(s) fired at";
  for (int ms : stepTimesMs) {
    out << " " << ms;
  }
  out << " ms; " << bells << " bell(s)\n" << screen.Dump();
  return out.str();
}

std::string UnescapeKeys(std::string_view text) {
  std::string keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      keys += text[i];
      continue;
    }
    char code = text[++i];
    switch (code) {
      case 'r':
        keys += '\r';
        break;
      case 'n':
        keys += '\n';
        break;
      case 't':
        keys += '\t';
        break;
      case 'e':
        keys += '\x1b';
        break;
      case 'x': {
        int value = 0;
        int digits = 0;
        while (digits < 2 && i + 1 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
          char digit = static_cast<char>(std::tolower(static_cast<unsigned char>(text[++i])));
          value = value * 16 + (digit <= '9' ? digit - '0' : digit - 'a' + 10);
          ++digits;
        }
        keys += static_cast<char>(value);
        break;
      }
      default:
        keys += code;
    }
  }
  return keys;
}

namespace {

using Clock = std::chrono::steady_clock;

// The emulator and what it reports back, for the duration of one run.
class Terminal {
 public:
  explicit Terminal(int master)
      : master_(master), vterm_(vterm_new(Screen::kRows, Screen::kColumns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    callbacks_.bell = &Terminal::OnBell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    // Answers to queries (cursor position reports and the like) go back to
    // the program, as a real terminal's would.
    vterm_output_set_callback(vterm_, &Terminal::OnOutput, this);
  }
  ~Terminal() { vterm_free(vterm_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Feed(const char* bytes, std::size_t count) {
    output_.append(bytes, count);
    vterm_input_write(vterm_, bytes, count);
    vterm_screen_flush_damage(screen_);
  }

  Screen Read() const {
    Screen screen;
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        VTermScreenCell vcell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &vcell);
        ScreenCell& cell = screen.CellAt(row, column);
        cell.character = UnicodeToCp437(vcell.chars[0]).value_or('?');
        VTermColor foreground = vcell.fg;
        VTermColor background = vcell.bg;
        if (vcell.attrs.reverse) {
          std::swap(foreground, background);
        }
        cell.foreground = ColourIndex(foreground, 7);
        cell.background = ColourIndex(background, 0);
        cell.blink = vcell.attrs.blink != 0;
      }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
    screen.SetCursor(ScreenPosition{cursor.row + 1, cursor.col + 1});
    return screen;
  }

  std::string TakeOutput() { return std::move(output_); }
  int bells() const { return bells_; }

 private:
  // The PC colour number of a terminal colour. The terminal's palette
  // orders red, green and blue the other way round (its 1 is red, the PC's
  // 1 is blue), so bits 0 and 2 trade places. The default colours read as
  // the PC's defaults; anything else reads as -1, which matches no colour.
  static int ColourIndex(const VTermColor& colour, int defaultIndex) {
    if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) {
      return defaultIndex;
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx >= 16) {
      return -1;
    }
    int ansi = colour.indexed.idx;
    return (ansi & 0b1010) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
  }

  static int OnBell(void* user) {
    ++static_cast<Terminal*>(user)->bells_;
    return 1;
  }

  static void OnOutput(const char* bytes, std::size_t count, void* user) {
    auto* self = static_cast<Terminal*>(user);
    while (count > 0) {
      ssize_t written = write(self->master_, bytes, count);
      if (written <= 0) {
        return;
      }
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
  }

  int master_;
  VTerm* vterm_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::string output_;
  int bells_ = 0;
};

void SendKeys(int master, const std::string& keys) {
  std::size_t sent = 0;
  while (sent < keys.size()) {
    ssize_t written = write(master, keys.data() + sent, keys.size() - sent);
    if (written <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(written);
  }
}

// The CPU time a finished process spent itself, its children not counted;
// read while it is still a zombie, in nanoseconds.
std::int64_t OwnCpuNs(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  std::int64_t runtimeNs = -1;
  if (schedstat >> runtimeNs) {
    return runtimeNs;
  }
  return -1;
}

[[noreturn]] void StartChild(const TerminalRun& run, const std::vector<char*>& argv) {
  termios mode{};
  if (!run.echo && tcgetattr(0, &mode) == 0) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    tcsetattr(0, TCSANOW, &mode);
  }
  if (!run.workingDirectory.empty() && chdir(run.workingDirectory.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter %s: %s\n", run.workingDirectory.c_str(),
                 std::strerror(errno));
    _exit(127);
  }
  setenv("TERM", "xterm-256color", 1);
  for (const auto& [name, value] : run.environment) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  if (!run.standardInputFile.empty()) {
    int fd = open(run.standardInputFile.c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, 0) < 0) {
      std::fprintf(stderr, "cannot read %s: %s\n", run.standardInputFile.c_str(),
                   std::strerror(errno));
      _exit(127);
    }
    close(fd);
  }
  if (!run.standardOutputFile.empty()) {
    int fd = open(run.standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0) {
      std::fprintf(stderr, "cannot write %s: %s\n", run.standardOutputFile.c_str(),
                   std::strerror(errno));
      _exit(127);
    }
    close(fd);
  }
  execvp(argv[0], argv.data());
  std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
  _exit(127);
}

}  // namespace

TerminalResult RunInTerminal(const TerminalRun& run) {
  TerminalResult result;
  if (run.argv.empty()) {
    result.timedOut = true;
    return result;
  }
  std::vector<std::string> argvCopy = run.argv;
  std::vector<char*> argv;
  for (std::string& argument : argvCopy) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = Screen::kRows;
  size.ws_col = Screen::kColumns;
  int master = -1;
  const Clock::time_point start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    result.timedOut = true;
    return result;
  }
  if (pid == 0) {
    StartChild(run, argv);
  }
  auto elapsedMs = [&] {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };

  Terminal terminal(master);
  std::size_t nextStep = 0;
  // Whether the text the next step waits for has been off the screen since
  // that wait began.
  bool textWasAbsent = true;
  int lastSendMs = 0;
  auto beginWait = [&](const Screen& screen) {
    if (nextStep < run.keys.size()) {
      textWasAbsent = !screen.Shows(run.keys[nextStep].whenText);
    }
  };
  beginWait(terminal.Read());

  bool ended = false;
  int drainUntilMs = 0;
  char buffer[4096];
  for (;;) {
    if (!ended) {
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid) {
        result.ownCpuNs = OwnCpuNs(pid);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
          result.exitStatus = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
          result.signal = WTERMSIG(status);
        }
        ended = true;
        result.endTimeMs = elapsedMs();
        // Output still in the terminal's buffer is read before the end.
        drainUntilMs = result.endTimeMs + 300;
      } else if (elapsedMs() > run.timeoutMs) {
        // The programs it started may run in process groups of their own.
        for (pid_t member : testsupport::SessionMembers(pid)) {
          kill(member, SIGKILL);
        }
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        result.timedOut = true;
        ended = true;
        result.endTimeMs = elapsedMs();
        drainUntilMs = result.endTimeMs + 100;
      }
    }

    if (!ended && nextStep < run.keys.size()) {
      const KeyStep& step = run.keys[nextStep];
      Screen screen = terminal.Read();
      bool due = false;
      if (step.whenText.empty()) {
        due = elapsedMs() >= step.atMs;
      } else if (screen.Shows(step.whenText)) {
        due = textWasAbsent;
      } else {
        textWasAbsent = true;
      }
      if (due) {
        SendKeys(master, step.keys);
        lastSendMs = elapsedMs();
        result.stepScreens.push_back(screen);
        result.stepTimesMs.push_back(lastSendMs);
        ++nextStep;
        beginWait(screen);
      }
    }
    if (!ended && nextStep > 0 && run.keys[nextStep - 1].repeatMs > 0 &&
        elapsedMs() - lastSendMs >= run.keys[nextStep - 1].repeatMs) {
      SendKeys(master, run.keys[nextStep - 1].keys);
      lastSendMs = elapsedMs();
    }

    pollfd fd{master, POLLIN, 0};
    int ready = poll(&fd, 1, 5);
    bool closed = false;
    if (ready > 0) {
      ssize_t count = read(master, buffer, sizeof buffer);
      if (count > 0) {
        terminal.Feed(buffer, static_cast<std::size_t>(count));
        continue;
      }
      closed = count == 0 || errno != EINTR;
    }
    if (ended && (closed || elapsedMs() > drainUntilMs)) {
      break;
    }
    if (closed) {
      // Every holder of the terminal has closed it while the program runs
      // on: nothing more will be drawn, so only wait for it to end.
      usleep(5000);
    }
  }
  close(master);
  result.screen = terminal.Read();
  result.output = terminal.TakeOutput();
  result.bells = terminal.bells();
  return result;
}

}  // namespace e2e
