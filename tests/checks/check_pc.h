#pragma once

// A PC folder for the checks and the exposure: home directory C:\GUARD,
// C:\DOS, and a command processor that is a small shell script. It logs each
// command line, copies prepared sectors out as DEBUG and GETPART would, and
// runs a test's own shell lines for any other command (a bait program).
// The screen, waits and standard output are a FakeServices' own; when the
// run ends, what it showed is written to the folder for the test to read.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fake_services.h"
#include "platform/platform.h"
#include "temp_pc.h"

namespace checks_test {

// The 80x25 cells and the cursor at some moment, rows and columns from 1.
struct Screen {
  std::array<platform::Cell, platform::kScreenRows * platform::kScreenColumns> cells{};
  int cursorRow = 1;
  int cursorColumn = 1;

  const platform::Cell& CellAt(int row, int column) const;
  std::string RowText(int row) const;
  // length characters of row from column on.
  std::string Text(int row, int column, int length) const;
  // Character and attribute of every cell, row by row.
  std::string Bytes() const;
};

// How a run ended: its exit status, its last screen and its standard output.
struct EndOfRun {
  int status = -1;
  Screen screen;
  std::string standardOutput;
};

// The services the code under test gets: a FakeServices over the PC folder
// that also keeps the screen as it stood at each command.
class CheckServices : public testsupport::FakeServices {
 public:
  CheckServices(platform::Services* inner, std::string root);
  Screen CurrentScreen() const;
  platform::DosResult<std::uint8_t> Execute(std::string_view program,
                                            std::string_view tail) override;

 private:
  std::string root_;
};

class CheckPc {
 public:
  // Resets every global of the run: settings (home C:\GUARD, shell C:\DOS,
  // topDrive 1, 640 KB, five bait entries of size 0), ChangeCode,
  // changeCount, currentFile and the console state. The program starts in
  // startDir, which is the current directory of the commands it runs.
  explicit CheckPc(std::string_view startDir = "C:\\GUARD");

  CheckServices& pc() { return *pc_; }
  const testsupport::TempPc& folder() const { return temp_; }

  // Files of the home directory C:\GUARD.
  void WriteHome(std::string_view name, std::string_view bytes) const;
  std::string ReadHome(std::string_view name) const;
  bool HomeHas(std::string_view name) const;

  // Bytes the imitated DEBUG writes for a capture file such as CBOOT.SEC, or
  // the imitated GETPART for PART.SEC; without them the capture writes nothing.
  void WriteDisk(std::string_view captureName, std::string_view bytes) const;
  // Shell lines run, in the home directory, for every other command line;
  // $line holds the line.
  void OnOtherCommand(std::string_view shellLines) const;

  // Leaves a line on row 20, as the screen before a check would; a check
  // that clears the screen first leaves row 20 blank.
  void LeaveEarlierScreen();

  // Command lines the command processor was given, without "/C ".
  std::vector<std::string> Commands() const;
  // Capture files the imitated DEBUG was asked to write, in order.
  std::vector<std::string> DebugCaptures() const;
  // The screen as it stood when each command line was handed over.
  std::vector<Screen> ScreensAtCommands() const;
  // Written by the ended run (the child of a death test).
  EndOfRun ReadEndOfRun() const;

 private:
  testsupport::TempPc temp_;
  std::unique_ptr<platform::Services> inner_;
  std::unique_ptr<CheckServices> pc_;
};

// A 512-byte sector (or any length) whose bytes follow from seed.
std::string Pattern(std::size_t length, int seed);

}  // namespace checks_test

namespace checks_test {

// Runs code that ends the run with status, or returns when status is 0, and
// gives how it ended.
template <typename Run>
EndOfRun RunToEnd(CheckPc& pc, int status, Run&& run) {
  if (status == 0) {
    run();
    return EndOfRun{0, pc.pc().CurrentScreen(), pc.pc().StandardOutput()};
  }
  EXPECT_EXIT(run(), testing::ExitedWithCode(status), "");
  return pc.ReadEndOfRun();
}

// A row of blanks with text from column on.
std::string Placed(int column, std::string_view text);

// The attribute bytes used: bright white on black, red, green and blue, and
// blinking bright white on red.
inline constexpr std::uint8_t kWhiteOnBlack = 0x0F;
inline constexpr std::uint8_t kWhiteOnRed = 0x4F;
inline constexpr std::uint8_t kWhiteOnGreen = 0x2F;
inline constexpr std::uint8_t kWhiteOnBlue = 0x1F;
inline constexpr std::uint8_t kBlinkingWhiteOnRed = 0xCF;

// Expects a frame over rows top..bottom and columns left..right whose edges
// and inside have attribute; the inside of textRow, which holds a message in
// colours of its own, is left to the caller.
void ExpectFrame(const Screen& screen, int top, int left, int right, int bottom,
                 std::uint8_t attribute, int textRow = 0);

}  // namespace checks_test
