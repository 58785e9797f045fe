#pragma once

// The guard PC as the checks and the exposure see it: the screen, waits and
// standard output are a FakeServices' own, the files and programs the PC
// folder's. When a run ends, what it showed is written to the folder for
// the test to read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/fake_services.h"
#include "support/guard_pc.h"
#include "support/screen_snapshot.h"

namespace checks_test {

using testsupport::Pattern;
using testsupport::ScreenSnapshot;

// How a run ended: its exit status, its last screen and its standard output.
struct EndOfRun {
  int status = -1;
  ScreenSnapshot screen;
  std::string standardOutput;
};

// The services the code under test gets: a FakeServices over the PC folder
// that also keeps the screen as it stood at each command.
class CheckServices : public testsupport::FakeServices {
 public:
  CheckServices(platform::Services* inner, std::string root);
  ScreenSnapshot CurrentScreen() const;
  platform::DosResult<std::uint8_t> Execute(std::string_view program,
                                            std::string_view tail) override;
  void FailureConcerns(std::string_view path) override;

  // Run after each command line the command processor ran, as a command
  // processor's own effects on the screen would come.
  std::function<void(CheckServices&)> afterCommand;

 private:
  std::string root_;
};

class CheckPc : public testsupport::GuardPc {
 public:
  // The guard PC with topDrive 1, no console on the standard handles, and a
  // program started in startDir, the current directory of the commands it
  // runs.
  explicit CheckPc(std::string_view startDir = "C:\\GUARD");

  CheckServices& pc() { return *pc_; }

  // Writes the whole image (FILEIMG1.CHK to FILEIMG5.CHK) and the directory
  // entry (FILECHK3.CHK) of each bait file named in the settings, as they
  // stand now.
  void RecordBaitImages() const;

  // Five bait files of 64 bytes under the settings' names, with their sizes,
  // slots, images and entries, so that a bait check finds nothing changed.
  void WriteCleanBaits() const;

  // Leaves a line on row 20, as the screen before a check would; a check
  // that clears the screen first leaves row 20 blank.
  void LeaveEarlierScreen();

  // The screen as it stood when each command line was handed over.
  std::vector<ScreenSnapshot> ScreensAtCommands() const;
  // Each file a failure was said to concern (FailureConcerns), one a line.
  std::string FailureConcerns() const;
  // Written by the ended run (the child of a death test).
  EndOfRun ReadEndOfRun() const;

 private:
  std::unique_ptr<platform::Services> inner_;
  std::unique_ptr<CheckServices> pc_;
};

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
void ExpectFrame(const ScreenSnapshot& screen, int top, int left, int right, int bottom,
                 std::uint8_t attribute, int textRow = 0);

}  // namespace checks_test
