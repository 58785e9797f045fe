// The checker stopped by a signal, in its own session on a terminal as a
// login would start it: whether it waits for a key with the terminal raw or
// runs a bait program, it dies of the signal, the terminal has the mode it
// had before, and nothing it started runs on.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "demo_pc.h"
#include "support/terminal_session.h"

namespace e2e {
namespace {

using testsupport::TerminalSession;

enum class Moment {
  kKeyWait,      // the guard's warning, waiting for a key, the terminal raw
  kBaitProgram,  // the exposure, a bait program running in the foreground
};

struct EndCase {
  const char* name;
  int signal;
  Moment moment;
  // Typed on the terminal instead of sent by kill(); the signal is then the
  // one the terminal sends.
  const char* typed = nullptr;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
  return out << c.name;
}

// SIGINT and SIGQUIT are sat out while a program runs, as a DOS parent
// does, so they come at the key wait.
const EndCase kCases[] = {
    {"Hup", SIGHUP, Moment::kBaitProgram},
    {"Int", SIGINT, Moment::kKeyWait},
    {"Quit", SIGQUIT, Moment::kKeyWait},
    {"Term", SIGTERM, Moment::kBaitProgram},
    {"Pipe", SIGPIPE, Moment::kKeyWait},
    {"Alrm", SIGALRM, Moment::kBaitProgram},
    {"Usr1", SIGUSR1, Moment::kKeyWait},
    {"Usr2", SIGUSR2, Moment::kBaitProgram},
    {"Xcpu", SIGXCPU, Moment::kKeyWait},
    {"Xfsz", SIGXFSZ, Moment::kBaitProgram},
    {"CtrlCTyped", SIGINT, Moment::kKeyWait, "\x03"},
    // Signals no list of the usual ones names: every one whose default ends
    // the program ends it this way.
    {"Trap", SIGTRAP, Moment::kKeyWait},
    {"Stkflt", SIGSTKFLT, Moment::kKeyWait},
    {"Rtmin", SIGRTMIN, Moment::kBaitProgram},
};

// A bait program that runs on until it is ended: it notes its process id
// where the test sees it and waits in a child of its own.
const std::string kEndlessBait =
    "#!/bin/sh\n"
    "# A bait that waits for its end, with a child of its own.\n"
    "echo $$ > \"$DOSPC/bait.pid\"\n"
    "sleep 60\n"
    "exit 0\n";

void MakeBaitEndless(const DemoPc& pc) {
  pc.Write("C/GUARD/BAIT1.COM", kEndlessBait);
  std::string settings = pc.Read("C/GUARD/FILELIST.INI");
  const std::size_t entry = settings.find("BAIT1.COM,");
  ASSERT_NE(entry, std::string::npos);
  const std::size_t from = entry + 10;
  settings.replace(from, settings.find("\r\n", from) - from, std::to_string(kEndlessBait.size()));
  pc.Write("C/GUARD/FILELIST.INI", settings);
}

// Waits until the run reaches the moment; false after 20 seconds.
bool ReachMoment(TerminalSession& session, const DemoPc& pc, Moment moment) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (moment == Moment::kKeyWait) {
      // The prompt's last word is drawn just before the wait begins.
      if (session.Read(20).find("rebuild") != std::string::npos &&
          (session.Mode().c_lflag & ICANON) == 0) {
        return true;
      }
    } else {
      if (pc.Exists("bait.pid") && !pc.Read("bait.pid").empty()) {
        return true;
      }
      // Pauses on the way end at a key.
      session.Type(" ");
      session.Read(100);
    }
  }
  return false;
}

class SignalEnd : public testing::TestWithParam<EndCase> {};

TEST_P(SignalEnd, DiesOfItRestoresTheTerminalAndLeavesNothingRunning) {
  const EndCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  if (c.moment == Moment::kBaitProgram) {
    MakeBaitEndless(pc);
    ASSERT_EQ(pc.Create().exitStatus, 0);
  }
  TerminalSession session({pc.HostPath("C/GUARD/BAITWARD.EXE")}, pc.HostPath("C/GUARD"),
                          {{"DOSPC", pc.Root()}});
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(ReachMoment(session, pc, c.moment)) << session.Read(0);
  // A moment more, so that the run sits in its wait or in the bait.
  session.Read(200);

  if (c.typed != nullptr) {
    session.Type(c.typed);
  } else {
    ASSERT_EQ(kill(session.Pid(), c.signal), 0);
  }
  const std::optional<int> status = session.Wait(10'000);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal)
      << "wait status " << std::hex << *status;

  EXPECT_TRUE(testsupport::SameMode(session.Mode(), session.ModeAtStart()));
  // The terminal's own colours back (xterm-256color's sgr0 and op) and a
  // fresh line, so the shell's next lines are not painted in the screen's.
  const std::string& output = session.Read(0);
  EXPECT_TRUE(output.ends_with("\x1b(B\x1b[m\x1b[39;49m\r\n")) << testing::PrintToString(
      output.substr(output.size() - std::min<std::size_t>(output.size(), 40)));

  // Killing takes a moment to arrive; a process left over would run on.
  std::vector<pid_t> left = session.LiveMembers();
  for (int tries = 0; !left.empty() && tries < 60; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = session.LiveMembers();
  }
  for (pid_t member : left) {
    ADD_FAILURE() << "still running: " << TerminalSession::CommandOf(member);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return testing::PrintToString(info.param);
                         });

}  // namespace
}  // namespace e2e
