// The keyboard and timer-tick checks of PROBE.EXE. A timer-tick hook plays
// the part of a typist and of the BIOS at midnight.

#include <cstdint>

#include "platform/dos/interrupts.h"
#include "probe_log.h"

extern "C" {
void ProbeTimerHook();
extern volatile std::uint16_t probeCountdown;
extern volatile std::uint16_t probeKey;
extern volatile std::uint16_t probeMidnight;
extern std::uint32_t probePreviousTimer;
}

namespace probe {
namespace {

using platform::dos::FarLong;
using platform::dos::Interrupt;
using platform::dos::Registers;
using platform::dos::SetFarWord;

std::uint32_t Ticks() {
  return FarLong(0x40, 0x6C);
}

std::uint32_t TicksSince(std::uint32_t start) {
  const std::uint32_t now = Ticks();
  return now >= start ? now - start : now + 0x1800B0 - start;
}

void StuffKey(std::uint16_t key) {
  Registers registers;
  registers.ax = 0x0500;
  registers.cx = key;
  Interrupt<0x16>(registers);
}

void EmptyKeyboard(platform::Services& pc) {
  while (pc.TakeKey()) {
  }
}

void InstallTimerHook() {
  probePreviousTimer = FarLong(0, 0x1C * 4);
  asm volatile("cli");
  SetFarWord(0, 0x1C * 4, platform::dos::Near(reinterpret_cast<void*>(&ProbeTimerHook)));
  SetFarWord(0, 0x1C * 4 + 2, platform::dos::ProgramSegment());
  asm volatile("sti");
}

void RemoveTimerHook() {
  asm volatile("cli");
  SetFarWord(0, 0x1C * 4, static_cast<std::uint16_t>(probePreviousTimer));
  SetFarWord(0, 0x1C * 4 + 2, static_cast<std::uint16_t>(probePreviousTimer >> 16));
  asm volatile("sti");
}

}  // namespace

void CheckKeysAndTicks(Probe& probe) {
  platform::Services& pc = probe.pc();
  EmptyKeyboard(pc);
  StuffKey(0x1E61);
  const auto key = pc.TakeKey();
  const auto none = pc.TakeKey();
  probe.Check("take_key", key && *key == 0x1E61 && !none);

  std::uint32_t start = Ticks();
  pc.WaitTicks(9);
  std::uint32_t elapsed = TicksSince(start);
  // The upper bounds leave room for an emulator that catches up on ticks.
  probe.Check("wait_ticks", elapsed >= 9 && elapsed <= 14, Number(elapsed));

  StuffKey(0x3062);
  start = Ticks();
  pc.WaitTicks(9);
  elapsed = TicksSince(start);
  const auto waiting = pc.TakeKey();
  probe.Check("wait_ticks_ignores_waiting_key",
              elapsed >= 9 && elapsed <= 14 && waiting && *waiting == 0x3062, Number(elapsed));

  // A key "typed" four ticks into a two-second wait ends it and stays.
  InstallTimerHook();
  probeKey = 0x2E63;
  probeCountdown = 4;
  start = Ticks();
  pc.WaitTicks(36);
  elapsed = TicksSince(start);
  const auto typed = pc.TakeKey();
  probe.Check("wait_ticks_ends_on_new_key",
              elapsed >= 3 && elapsed <= 12 && typed && *typed == 0x2E63, Number(elapsed));

  // Four ticks before midnight: the count goes back to 0 during the wait.
  probeMidnight = 1;
  asm volatile("cli");
  SetFarWord(0x40, 0x6C, static_cast<std::uint16_t>(0x1800B0 - 4));
  SetFarWord(0x40, 0x6E, static_cast<std::uint16_t>((0x1800B0 - 4) >> 16));
  asm volatile("sti");
  start = Ticks();
  pc.WaitTicks(9);
  elapsed = TicksSince(start);
  const std::uint32_t after = Ticks();
  RemoveTimerHook();
  probe.Check("wait_ticks_over_midnight", elapsed >= 9 && elapsed <= 14 && after < 20,
              Number(elapsed) + " ticks, count " + Number(after));
}

}  // namespace probe
