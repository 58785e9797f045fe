#include "platform/posix/keyboard.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/posix/clock.h"
#include "pseudo_terminal.h"

namespace {

using platform::KeyCode;
using platform::posix::Keyboard;
using platform::posix::MonotonicNanoseconds;
using platform::posix::Terminal;
using platform::posix::TerminalUse;
using platform::posix::TicksToNanoseconds;
using platformtest::PseudoTerminal;

TEST(ParseKeys, TurnsTerminalInputIntoBiosKeys) {
  struct Case {
    std::string_view bytes;
    std::vector<KeyCode> keys;
  };
  const Case kCases[] = {
      {"a", {0x1E61}},
      {"A", {0x1E41}},
      {"1!", {0x0231, 0x0221}},
      {" ", {0x3920}},
      {"\r", {0x1C0D}},
      {"\t", {0x0F09}},
      {"\x7f", {0x0E08}},
      {"\x03", {0x2E03}},
      {"\x1b", {0x011B}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"\x1bOA", {0x4800}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"\x1b[15~\x1b[17~\x1b[21~", {0x3F00, 0x4000, 0x4400}},
      {"\x1b[23~\x1b[24~", {0x8500, 0x8600}},
      {"\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"\x1b[1;5C", {0x4D00}},
      {"\x1b[99~x", {0x2D78}},
      {"\x1bx", {0x011B, 0x2D78}},
      {"\xc3\xa9", {0x0082}},
      {"\xe2\x88\x9a", {0x00FB}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    std::string bytes(c.bytes);
    std::deque<KeyCode> keys;
    platform::posix::ParseKeys(bytes, true, keys);
    EXPECT_EQ(std::vector<KeyCode>(keys.begin(), keys.end()), c.keys);
    EXPECT_EQ(bytes, "");
  }
}

TEST(ParseKeys, KeepsAnUnfinishedSequenceForLater) {
  for (std::string_view part : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\xe2\x88"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(part)));
    std::string bytes = "q" + std::string(part);
    std::deque<KeyCode> keys;
    platform::posix::ParseKeys(bytes, false, keys);
    EXPECT_EQ(std::vector<KeyCode>(keys.begin(), keys.end()), std::vector<KeyCode>{0x1071});
    EXPECT_EQ(bytes, part);
  }
}

class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.ok()); }

  PseudoTerminal pty_;
  Terminal terminal_{TerminalUse::kDescriptor, pty_.Slave()};
  Keyboard keyboard_{terminal_};
};

TEST_F(KeyboardTest, TakesTypedKeysWithoutWaiting) {
  EXPECT_TRUE(pty_.IsCooked());
  EXPECT_EQ(keyboard_.Take(), std::nullopt);
  EXPECT_FALSE(pty_.IsCooked());
  pty_.Type("a\x1b[A");
  std::optional<KeyCode> first;
  for (int tries = 0; !first && tries < 100; ++tries) {
    first = keyboard_.Take();
  }
  EXPECT_EQ(first, 0x1E61);
  EXPECT_EQ(keyboard_.Take(), 0x4800);
  EXPECT_EQ(keyboard_.Take(), std::nullopt);
  terminal_.Restore();
  EXPECT_TRUE(pty_.IsCooked());
}

TEST_F(KeyboardTest, ALoneEscapeIsEscape) {
  pty_.Type("\x1b");
  EXPECT_EQ(keyboard_.Wait(), 0x011B);
}

TEST_F(KeyboardTest, KeysTypedBeforeAWaitDoNotEndIt) {
  pty_.Type("x");
  std::int64_t start = MonotonicNanoseconds();
  keyboard_.WaitTicks(3);
  EXPECT_GE(MonotonicNanoseconds() - start, TicksToNanoseconds(3));
  EXPECT_EQ(keyboard_.Take(), 0x2D78);
}

TEST_F(KeyboardTest, AKeyDuringAWaitEndsItAndStays) {
  std::int64_t start = MonotonicNanoseconds();
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pty_.Type("\r");
  });
  keyboard_.WaitTicks(180);
  typist.join();
  std::int64_t waited = MonotonicNanoseconds() - start;
  EXPECT_GE(waited, 50'000'000);
  EXPECT_LT(waited, TicksToNanoseconds(18));
  EXPECT_EQ(keyboard_.Take(), 0x1C0D);
}

// No one watches a screen without a terminal: a pause costs nothing.
TEST(KeyboardWithoutTerminal, WaitsAndKeyWaitsEndAtOnce) {
  Terminal none(TerminalUse::kNone);
  Keyboard keyboard(none);
  std::int64_t start = MonotonicNanoseconds();
  keyboard.WaitTicks(36);
  EXPECT_LT(MonotonicNanoseconds() - start, TicksToNanoseconds(9));
  EXPECT_EQ(keyboard.Take(), std::nullopt);
  keyboard.Push(0x3B00);
  EXPECT_EQ(keyboard.Wait(), 0x3B00);
  EXPECT_EQ(keyboard.Wait(), platform::posix::kEnterKey);
}

}  // namespace
