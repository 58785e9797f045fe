#include "report_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/session_members.h"

namespace report {
namespace {

using Clock = std::chrono::steady_clock;

void AppendUtf8(std::string& text, char32_t codePoint) {
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

void Redirect(const std::string& file, int handle, int flags) {
  const int descriptor = open(file.c_str(), flags, 0644);
  if (descriptor < 0 || dup2(descriptor, handle) < 0) {
    _exit(126);
  }
  close(descriptor);
}

[[noreturn]] void StartChild(const ProgramRun& run) {
  const bool onTerminal = run.terminal.has_value();
  if (onTerminal) {
    const std::string& earlier = run.terminal->earlierOutput;
    ssize_t ignored = write(STDOUT_FILENO, earlier.data(), earlier.size());
    static_cast<void>(ignored);
  } else {
    setsid();
    Redirect("/dev/null", STDIN_FILENO, O_RDONLY);
  }
  const int writing = O_WRONLY | O_CREAT | O_TRUNC;
  if (!run.standardOutputFile.empty() || !onTerminal) {
    Redirect(run.standardOutputFile.empty() ? "/dev/null" : run.standardOutputFile, STDOUT_FILENO,
             writing);
  }
  if (!run.standardErrorFile.empty() || !onTerminal) {
    Redirect(run.standardErrorFile.empty() ? "/dev/null" : run.standardErrorFile, STDERR_FILENO,
             writing);
  }
  if (chdir(run.workingDirectory.c_str()) != 0) {
    _exit(126);
  }
  for (int handle : run.closedHandles) {
    close(handle);
  }
  setenv("TERM", "xterm-256color", 1);
  for (const auto& [name, value] : run.environment) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  for (const std::string& name : run.unsetEnvironment) {
    unsetenv(name.c_str());
  }
  std::vector<char*> argv;
  for (const std::string& argument : run.argv) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// libvterm over the terminal's master side, for one run.
class Emulator {
 public:
  Emulator(int master, int rows, int columns)
      : master_(master), rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vterm_, &Emulator::Answer, this);
  }
  ~Emulator() { vterm_free(vterm_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const char* bytes, std::size_t count) {
    output_.append(bytes, count);
    vterm_input_write(vterm_, bytes, count);
    vterm_screen_flush_damage(screen_);
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < rows_; ++row) {
      std::string text;
      for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
      }
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }

  std::string& Output() { return output_; }

 private:
  static void Answer(const char* bytes, std::size_t count, void* user) {
    ssize_t ignored = write(static_cast<Emulator*>(user)->master_, bytes, count);
    static_cast<void>(ignored);
  }

  int master_;
  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  std::string output_;
};

int ElapsedMs(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Waits for the child without blocking; true once it has ended.
bool Ended(pid_t pid, ProgramResult& result) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) {
    return false;
  }
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  return true;
}

void KillSession(pid_t pid) {
  for (pid_t member : testsupport::SessionMembers(pid)) {
    kill(member, SIGKILL);
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::string ProgramResult::Describe() const {
  std::ostringstream out;
  out << (timedOut     ? "timed out"
          : exitStatus ? "exit status " + std::to_string(*exitStatus)
                       : "killed")
      << "\n";
  for (std::size_t row = 0; row < rows.size(); ++row) {
    out << row + 1 << "|" << rows[row] << "\n";
  }
  return out.str();
}

ProgramResult RunProgram(const ProgramRun& run) {
  ProgramResult result;
  const Clock::time_point start = Clock::now();
  if (!run.terminal) {
    const pid_t pid = fork();
    if (pid == 0) {
      StartChild(run);
    }
    while (!Ended(pid, result)) {
      if (ElapsedMs(start) > run.timeoutMs) {
        KillSession(pid);
        result.timedOut = true;
        break;
      }
      usleep(5000);
    }
    return result;
  }

  winsize size{};
  size.ws_row = static_cast<unsigned short>(run.terminal->rows);
  size.ws_col = static_cast<unsigned short>(run.terminal->columns);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    StartChild(run);
  }
  Emulator emulator(master, run.terminal->rows, run.terminal->columns);
  bool ended = false;
  int drainUntilMs = 0;
  char buffer[4096];
  for (;;) {
    if (!ended && Ended(pid, result)) {
      ended = true;
      drainUntilMs = ElapsedMs(start) + 300;
    } else if (!ended && ElapsedMs(start) > run.timeoutMs) {
      KillSession(pid);
      result.timedOut = true;
      ended = true;
      drainUntilMs = ElapsedMs(start) + 100;
    }
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 5) > 0) {
      const ssize_t count = read(master, buffer, sizeof buffer);
      if (count > 0) {
        emulator.Feed(buffer, static_cast<std::size_t>(count));
        continue;
      }
      if (ended) {
        break;
      }
      usleep(5000);
    }
    if (ended && ElapsedMs(start) > drainUntilMs) {
      break;
    }
  }
  close(master);
  result.terminalOutput = std::move(emulator.Output());
  result.rows = emulator.Rows();
  return result;
}

std::vector<std::vector<std::string>> ReportScreens(const std::string& report) {
  std::vector<std::vector<std::string>> screens;
  std::istringstream lines(report);
  std::string line;
  bool startScreen = true;
  while (std::getline(lines, line)) {
    if (line.find_first_not_of("\a\r") == std::string::npos) {
      startScreen = true;
      continue;
    }
    if (startScreen) {
      screens.emplace_back();
      startScreen = false;
    }
    screens.back().push_back(line);
  }
  return screens;
}

std::vector<std::string> ShownRows(const std::vector<std::string>& rows) {
  std::vector<std::string> shown;
  for (const std::string& row : rows) {
    if (!row.empty()) {
      shown.push_back(row);
    }
  }
  return shown;
}

}  // namespace report
