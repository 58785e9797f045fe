#pragma once

// A fresh copy of the demo PC for one end-to-end test, and the checker run
// on it in a terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pty_screen.h"

namespace e2e {

class DemoPc {
 public:
  // Copies the built demo PC into a new folder under /tmp.
  DemoPc();
  // Removes the copy.
  ~DemoPc();
  DemoPc(const DemoPc&) = delete;
  DemoPc& operator=(const DemoPc&) = delete;

  // False, with a message in error(), when the demo PC could not be copied.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The host path of the PC folder, and of a file in it ("C/GUARD/CBOOT.CHK").
  const std::string& Root() const { return root_; }
  std::string HostPath(std::string_view relative) const;

  bool Exists(std::string_view relative) const;
  std::string Read(std::string_view relative) const;
  void Write(std::string_view relative, std::string_view bytes) const;
  // Flips the bits of one byte in place (offset from the start of the file).
  void FlipByte(std::string_view relative, std::size_t offset) const;
  void Remove(std::string_view relative) const;
  void Rename(std::string_view from, std::string_view to) const;
  // Replaces the one occurrence of a text in a file; false when it is not there.
  bool Replace(std::string_view relative, std::string_view from, std::string_view to) const;

  // BAITWARD.EXE of C:\GUARD started there, on this PC, with an optional
  // command-line argument.
  TerminalRun Checker(std::string_view argument = {}) const;
  // Runs "/CREATE" and returns its result.
  TerminalResult Create() const;

 private:
  std::string base_;
  std::string root_;
  std::string error_;
};

// The bytes of a host file anywhere, empty when it cannot be read.
std::string ReadHostFile(const std::string& path);

// The column at which a centred line of this length starts.
int CentreColumn(std::string_view text);

// The PC attribute byte of a foreground and background.
constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((foreground & 16) << 3) | ((background & 7) << 4) |
                                   (foreground & 15));
}

// Text checks on a screen that name what differs.

// Expects text at row and column, every cell in the attribute.
void ExpectText(const Screen& screen, int row, int column, std::string_view text,
                std::uint8_t attribute);
// Expects text centred on the row, as the console's centred line puts it.
void ExpectCentred(const Screen& screen, int row, std::string_view text, std::uint8_t attribute);
// Expects the edges of a double-lined frame over rows top-bottom and columns
// left to left + width + 1, with a title centred over the top edge if given
// (the inside is the caller's to check).
void ExpectFrame(const Screen& screen, int top, int left, int width, int bottom,
                 std::uint8_t edgeAttribute, std::string_view title = {},
                 std::uint8_t titleAttribute = 0);
// Expects cells blank in the attribute.
void ExpectBlank(const Screen& screen, int row, int firstColumn, int lastColumn,
                 std::uint8_t attribute);

// The name of the demo PC's bait program of entry 1 to 5: four .COM and one
// .EXE, as FILELIST.INI lists them.
inline std::string DemoBaitName(int entry) {
  return "BAIT" + std::to_string(entry) + (entry == 5 ? ".EXE" : ".COM");
}

// The version line every screen shows: " BaitWard √ Version 1.05a ".
inline constexpr std::string_view kVersionText = " BaitWard \xFB Version 1.05a ";

// The section banner: blue frame over rows 1-3, version on row 1, title on row 2.
void ExpectBanner(const Screen& screen, std::string_view title);

}  // namespace e2e
