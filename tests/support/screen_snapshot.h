#pragma once

// The 80x25 cells and the cursor of a screen at some moment, for tests that
// keep a screen to compare later. Rows and columns count from 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace testsupport {

struct ScreenSnapshot {
  static constexpr std::size_t kCells =
      static_cast<std::size_t>(platform::kScreenRows * platform::kScreenColumns);

  std::array<platform::Cell, kCells> cells{};
  int cursorRow = 1;
  int cursorColumn = 1;

  const platform::Cell& CellAt(int row, int column) const;
  platform::Cell& CellAt(int row, int column);
  std::string RowText(int row) const;
  // length characters of row from column on.
  std::string Text(int row, int column, int length) const;
  // Character and attribute of every cell, row by row: 2 * kCells bytes.
  std::string Bytes() const;
  // The cells that Bytes gave; the cursor stays at 1, 1.
  static ScreenSnapshot FromBytes(std::string_view bytes);
};

}  // namespace testsupport
