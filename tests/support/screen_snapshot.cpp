#include "support/screen_snapshot.h"

namespace testsupport {

const platform::Cell& ScreenSnapshot::CellAt(int row, int column) const {
  return cells.at(static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1));
}

platform::Cell& ScreenSnapshot::CellAt(int row, int column) {
  return cells.at(static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1));
}

std::string ScreenSnapshot::RowText(int row) const {
  return Text(row, 1, platform::kScreenColumns);
}

std::string ScreenSnapshot::Text(int row, int column, int length) const {
  std::string text;
  for (int offset = 0; offset < length; ++offset) {
    text += static_cast<char>(CellAt(row, column + offset).character);
  }
  return text;
}

std::string ScreenSnapshot::Bytes() const {
  std::string bytes;
  for (const platform::Cell& cell : cells) {
    bytes += static_cast<char>(cell.character);
    bytes += static_cast<char>(cell.attribute);
  }
  return bytes;
}

ScreenSnapshot ScreenSnapshot::FromBytes(std::string_view bytes) {
  ScreenSnapshot screen;
  for (std::size_t index = 0; index < kCells && 2 * index + 1 < bytes.size(); ++index) {
    screen.cells[index] = {static_cast<std::uint8_t>(bytes[2 * index]),
                           static_cast<std::uint8_t>(bytes[2 * index + 1])};
  }
  return screen;
}

}  // namespace testsupport
