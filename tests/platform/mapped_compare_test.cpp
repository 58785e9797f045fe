#include "platform/posix/mapped_compare.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/temp_pc.h"

namespace {

// Two host files compared in place: a difference anywhere, in the first or
// the last byte or in the length, and nothing but ordinary files mapped.
TEST(SameMappedFiles, FindsEveryDifferenceAndMapsOnlyOrdinaryFiles) {
  const std::string program(3 * 65536 + 7, 'p');
  struct Case {
    const char* name;
    std::string second;  // "-": a pipe
    std::optional<bool> same;
  };
  std::string firstChanged = program;
  firstChanged.front() = 'q';
  std::string lastChanged = program;
  lastChanged.back() = 'q';
  const Case kCases[] = {{"Same", program, true},
                         {"FirstByte", firstChanged, false},
                         {"LastByte", lastChanged, false},
                         {"OneByteShorter", program.substr(1), false},
                         {"OneByteLonger", program + "p", false},
                         {"APipe", "-", std::nullopt}};
  testsupport::TempPc folder;
  folder.WriteHostFile("FIRST", program);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int second = -1;
    int pipeEnds[2] = {-1, -1};
    if (c.second == "-") {
      ASSERT_EQ(pipe(pipeEnds), 0);
      second = pipeEnds[0];
    } else {
      folder.WriteHostFile("SECOND", c.second);
      second = open(folder.HostPath("SECOND").c_str(), O_RDONLY);
    }
    const int first = open(folder.HostPath("FIRST").c_str(), O_RDONLY);

    EXPECT_EQ(platform::posix::SameMappedFiles(first, second), c.same);
    // The positions stay where they were.
    EXPECT_EQ(lseek(first, 0, SEEK_CUR), 0);

    close(first);
    close(second);
    if (pipeEnds[1] >= 0) {
      close(pipeEnds[1]);
    }
  }
}

// Files of the same length under 64 KB are left to the reads; a length
// that differs is a difference at any size.
TEST(SameMappedFiles, LeavesSmallFilesToTheReads) {
  struct Case {
    std::size_t first;
    std::size_t second;
    std::optional<bool> same;
  };
  constexpr Case kCases[] = {
      {0, 0, std::nullopt}, {65535, 65535, std::nullopt}, {65536, 65536, true}, {100, 101, false}};
  testsupport::TempPc folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.first << " and " << c.second << " bytes");
    folder.WriteHostFile("A", std::string(c.first, 'a'));
    folder.WriteHostFile("B", std::string(c.second, 'a'));
    const int a = open(folder.HostPath("A").c_str(), O_RDONLY);
    const int b = open(folder.HostPath("B").c_str(), O_RDONLY);
    EXPECT_EQ(platform::posix::SameMappedFiles(a, b), c.same);
    close(a);
    close(b);
  }
}

}  // namespace
