#pragma once

// What the checks of PROBE.EXE share: the log they write to and small file
// helpers on the platform services.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace probe {

// PROBE.LOG: one line per check, "PASS name" or "FAIL name: detail".
class Probe {
 public:
  explicit Probe(platform::Services& pc) : pc_(pc) { log_ = pc.Create("PROBE.LOG").value; }
  ~Probe() { static_cast<void>(pc_.Close(log_)); }  // the harness finds what the log holds

  void Check(std::string_view name, bool passed, std::string_view detail = {}) {
    std::string line = passed ? "PASS " : "FAIL ";
    line += name;
    if (!passed && !detail.empty()) {
      line += ": ";
      line += detail;
    }
    line += "\r\n";
    // A line that fails to be written shows as a check the harness misses.
    static_cast<void>(pc_.Write(log_, line.data(), static_cast<std::uint16_t>(line.size())));
  }

  platform::Services& pc() { return pc_; }

 private:
  platform::Services& pc_;
  platform::Handle log_ = 0;
};

// The decimal digits of value.
std::string Number(std::uint32_t value);

// Writes a whole file; false when any step fails.
bool WriteFile(platform::Services& pc, std::string_view path, std::string_view bytes);

// The first 2,048 bytes of a file, "<missing>" when it cannot be opened.
std::string ReadFile(platform::Services& pc, std::string_view path);

// Keys and the timer tick: TakeKey, WaitTicks with keys waiting, typed
// during the wait and over midnight.
void CheckKeysAndTicks(Probe& probe);

// Attributes, a file's date and time, the control-block search, the extended
// open and the rename.
void CheckEntryCalls(Probe& probe);

// DOS's memory chain, with upper memory linked first if asked, to
// MEMCHAIN.TXT, and the memory check's verdict on it.
void CheckMemoryChain(Probe& probe, bool linkUpperMemory);

}  // namespace probe
