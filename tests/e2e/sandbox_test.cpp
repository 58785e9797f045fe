// "/CREATE" on a demo PC in which one file the checker writes or reads is a
// link to a private file of the host outside the PC: the link is refused,
// and the outside file keeps its bytes and mode, none of which reach the PC.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo_pc.h"
#include "support/case_name.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// 600 bytes whose first and last 32 are unlike anything of the demo PC.
std::string PrivateBytes() {
  std::string bytes = "PRIVATE HEAD OF THE HOST FILE 01";
  while (bytes.size() < 568) {
    bytes += "private middle bytes of the host ";
  }
  bytes.resize(568);
  return bytes + "PRIVATE TAIL OF THE HOST FILE 99";
}

struct SandboxCase {
  std::string name;
  std::string linkName;  // in C:\GUARD
  int exitStatus;
  std::string message;  // the error report's message; empty: none
};

std::ostream& operator<<(std::ostream& out, const SandboxCase& c) {
  return out << c.name;
}

// The debugger's write of a capture file is refused, so the capture is not
// made: "/CREATE" ends naming it, as for any capture that could not be made.
const SandboxCase kCases[] = {
    {"CaptureFile", "CBOOT.SEC", 255, "CBOOT.SEC: File not found"},
    {"Fingerprint", "CBOOT.CHK", 255, "Path/File access error"},
    {"CaptureScript", "GETBOOT.SCR", 255, "Path/File access error"},
    {"BaitFile", "BAIT1.COM", 255, "Path/File access error"},
};

class Sandbox : public testing::TestWithParam<SandboxCase> {};

TEST_P(Sandbox, ALinkLeadingOutOfThePcLeavesTheHostFileAlone) {
  const SandboxCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  // Beside the PC folder, in the test's own folder, which goes with it.
  const fs::path outside = fs::path(pc.Root()).parent_path() / "PRIVATE.BIN";
  const std::string privateBytes = PrivateBytes();
  {
    std::ofstream file(outside, std::ios::binary);
    file << privateBytes;
  }
  ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
  const std::string link = pc.HostPath("C/GUARD/" + c.linkName);
  if (pc.Exists("C/GUARD/" + c.linkName)) {
    pc.Remove("C/GUARD/" + c.linkName);
  }
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);

  TerminalRun run = pc.Checker("/CREATE");
  // The report throws away keys typed before it waits: the key is sent again.
  run.keys = {{"Hit any key to return to system", 0, "x", 200}};
  const TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, c.exitStatus) << result.Describe();
  SCOPED_TRACE(result.Describe());
  if (!c.message.empty()) {
    EXPECT_TRUE(result.screen.Shows(c.message));
  }

  EXPECT_EQ(ReadHostFile(outside), privateBytes);
  struct stat status;
  ASSERT_EQ(stat(outside.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link itself was replaced";

  // Neither the slot files nor any other file of the PC holds a byte run of
  // the private file.
  const std::string head = privateBytes.substr(0, 32);
  const std::string tail = privateBytes.substr(privateBytes.size() - 32);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(pc.Root())) {
    if (!entry.is_regular_file() || entry.is_symlink()) {
      continue;
    }
    const std::string bytes = ReadHostFile(entry.path());
    EXPECT_EQ(bytes.find(head), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(tail), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find("private middle bytes"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(LinkedFiles, Sandbox, testing::ValuesIn(kCases), testsupport::CaseName());

}  // namespace
}  // namespace e2e
