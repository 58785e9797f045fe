#include <gtest/gtest.h>

#include <string>

#include "support/temp_pc.h"
#include "support/terminal_session.h"

namespace {

// An exception that escapes ends the program through std::terminate: the
// terminal gets its mode back, the exception is still reported, and the end
// is the abort it always was.
TEST(TerminateEnd, RestoresTheTerminalAndAborts) {
  testsupport::TempPc pc;
  testsupport::TerminalSession session({ENDING_PROBE_PATH}, pc.HostPath("C"),
                                       {{"DOSPC", pc.Root()}});
  ASSERT_TRUE(session.ok());
  const std::optional<int> status = session.Wait(10'000);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT)
      << "wait status " << std::hex << *status;
  EXPECT_NE(session.Read(0).find("nobody catches this"), std::string::npos) << session.Read(0);
  EXPECT_TRUE(testsupport::SameMode(session.Mode(), session.ModeAtStart()));
}

}  // namespace
