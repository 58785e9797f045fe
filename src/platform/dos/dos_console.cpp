// The screen, the keyboard and the timer tick: video memory at B800:0000,
// the BIOS cursor (interrupt 10h), the keyboard (interrupt 16h) and the
// BIOS data area at segment 0040h.

#include "platform/dos/dos_services.h"
#include "platform/dos/interrupts.h"

namespace platform::dos {
namespace {

constexpr std::uint16_t kVideoSegment = 0xB800;
constexpr std::uint16_t kBiosDataSegment = 0x0040;
constexpr std::uint16_t kTickCount = 0x006C;
constexpr std::uint16_t kKeyboardTail = 0x001C;
// The BIOS tick count goes back to 0 when it reaches one day of ticks.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

bool OnScreen(int row, int column) {
  return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

std::uint16_t CellOffset(int row, int column) {
  return static_cast<std::uint16_t>((row * kScreenColumns + column) * 2);
}

std::uint32_t Ticks() {
  return FarLong(kBiosDataSegment, kTickCount);
}

}  // namespace

void DosServices::PutCell(int row, int column, Cell cell) {
  if (OnScreen(row, column)) {
    SetFarWord(kVideoSegment, CellOffset(row, column),
               static_cast<std::uint16_t>(cell.character | (cell.attribute << 8)));
  }
}

void DosServices::FillCells(int row, int column, int count, Cell cell) {
  if (!OnScreen(row, column)) {
    return;
  }
  const int first = row * kScreenColumns + column;
  const int room = kScreenRows * kScreenColumns - first;
  std::uint32_t cells = static_cast<std::uint32_t>(count < room ? count : room);
  std::uint32_t offset = CellOffset(row, column);
  // One string store into video memory, ES there for its length.
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "rep stosw\n\t"
      "popw %%es"
      : "+D"(offset), "+c"(cells)
      : "a"(static_cast<std::uint16_t>(cell.character | (cell.attribute << 8))), [segment] "r"(
                                                                                     kVideoSegment)
      : "memory");
}

Cell DosServices::GetCell(int row, int column) {
  if (!OnScreen(row, column)) {
    return {};
  }
  const std::uint16_t word = FarWord(kVideoSegment, CellOffset(row, column));
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
}

void DosServices::SetCursor(int row, int column) {
  // Set cursor position (interrupt 10h, AH=02h) on page 0.
  Registers registers;
  registers.ax = 0x0200;
  registers.dx = static_cast<std::uint16_t>((row << 8) | (column & 0xFF));
  Interrupt<0x10>(registers);
}

std::optional<KeyCode> DosServices::TakeKey() {
  // Keystroke status (interrupt 16h, AH=01h) answers at once: zero flag set
  // when the buffer is empty.
  Registers status;
  status.ax = 0x0100;
  Interrupt<0x16>(status);
  if (status.zero) {
    return std::nullopt;
  }
  return WaitKey();
}

KeyCode DosServices::WaitKey() {
  Registers registers;
  Interrupt<0x16>(registers);
  return registers.ax;
}

void DosServices::WaitTicks(std::uint32_t ticks) {
  // A key typed during the wait moves the keyboard buffer's tail; keys that
  // were waiting before do not, and none is taken out of the buffer.
  const std::uint16_t tail = FarWord(kBiosDataSegment, kKeyboardTail);
  const std::uint32_t start = Ticks();
  for (;;) {
    const std::uint32_t now = Ticks();
    const std::uint32_t elapsed = now >= start ? now - start : now + kTicksPerDay - start;
    if (elapsed >= ticks || FarWord(kBiosDataSegment, kKeyboardTail) != tail) {
      return;
    }
    // Sleep until the next interrupt: the timer tick or a key.
    asm volatile("sti\n\thlt");
  }
}

}  // namespace platform::dos
