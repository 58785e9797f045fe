#include "checks/memory_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "check_pc.h"
#include "console/screen_furniture.h"
#include "host/settings_file.h"

namespace checks_test {
namespace {

struct MemoryCase {
  std::uint16_t biosKb;
  std::int16_t memoryKb;
  bool alert;
  // Where DOS's chain of one free block from 0100h ends; 0: no chain.
  std::uint16_t chainEnd = 0;
};

constexpr MemoryCase kCases[] = {
    {639, 640, true},
    {641, 640, true},
    {640, 640, false},
    // Two 16-bit values compared bit for bit: a size the settings reader
    // could only store as negative still matches.
    {65535, -1, false},
    {0, 0, false},
    // The sizes agree, and DOS's chain meets the top, or hides a KB below it.
    {640, 640, false, 0xA000},
    {640, 640, true, 0x9FC0},
    // The size compare comes first, whatever the chain.
    {639, 640, true, 0x9FC0},
};

TEST(CheckMemorySize, AlertsOnAnyDifferenceFromTheSettingsSize) {
  for (const MemoryCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "BIOS " << c.biosKb << " KB, settings " << c.memoryKb
                                    << ", chain to " << std::hex << c.chainEnd);
    CheckPc pc;
    pc.pc().memoryKb = c.biosKb;
    if (c.chainEnd != 0) {
      pc.pc().firstMemoryBlock = 0x0100;
      const auto length = static_cast<std::uint16_t>(c.chainEnd - 0x0101);
      const char header[] = {'Z', 0, 0, static_cast<char>(length & 0xFF),
                             static_cast<char>(length >> 8)};
      pc.pc().PutMemory(0x0100, 0, std::string_view(header, sizeof header));
    }
    host::settings.memoryKb = c.memoryKb;
    console::CentreLine(pc.pc(), "Making Image Of COMMAND.COM", 31, 4, 17);
    const ScreenSnapshot before = pc.pc().CurrentScreen();

    const EndOfRun end = RunToEnd(pc, c.alert ? 6 : 0, [&] { checks::CheckMemorySize(pc.pc()); });

    if (!c.alert) {
      EXPECT_EQ(end.status, 0);
      EXPECT_EQ(end.screen.Bytes(), before.Bytes());
      EXPECT_EQ(end.standardOutput, "");
      continue;
    }
    ASSERT_EQ(end.status, 6);
    constexpr std::string_view kMessage = "! WARNING MEMORY SIZE APPEARS TO HAVE BEEN CHANGED !";
    EXPECT_EQ(end.screen.Text(12, 14, static_cast<int>(kMessage.size())), kMessage);
    EXPECT_EQ(end.screen.CellAt(12, 14).attribute, kBlinkingWhiteOnRed);
    EXPECT_EQ(end.screen.CellAt(12, 13).attribute, kWhiteOnRed);
    ExpectFrame(end.screen, 11, 11, 68, 13, kWhiteOnRed, 12);
    for (const int column : {12, 13, 66, 67}) {
      EXPECT_EQ(end.screen.CellAt(12, column).attribute, kWhiteOnRed) << "column " << column;
    }
    // Drawn over the screen as it was: nothing else changes.
    for (int row = 11; row <= 13; ++row) {
      EXPECT_EQ(end.screen.Text(row, 10, 1), before.Text(row, 10, 1));
      EXPECT_EQ(end.screen.Text(row, 69, 1), before.Text(row, 69, 1));
    }
    EXPECT_EQ(end.screen.RowText(17), before.RowText(17));
    EXPECT_EQ(end.standardOutput, "\a");
    EXPECT_EQ(end.screen.cursorRow, 13);
    EXPECT_EQ(end.screen.cursorColumn, 1);
  }
}

}  // namespace
}  // namespace checks_test
