// Fuzzing the settings reader: any bytes must parse to a record or to one of
// the report's messages, never crash, never give a text longer than a byte
// string may be, and never pass a number outside its field's range.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/error_report.h"
#include "host/settings_fields.h"
#include "host/settings_file.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

bool FitsAByteString(const std::string& text) {
  return text.size() <= 32767;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const host::ParsedSettings parsed = host::ParseSettings(content);
  Require(parsed.error.empty() || parsed.error == host::kInputPastEndOfFile ||
          parsed.error == host::kOverflow || parsed.error == host::kOutOfStringSpace ||
          parsed.error == host::kIllegalFunctionCall);
  Require(FitsAByteString(parsed.record.homeDir) && FitsAByteString(parsed.record.shellDir));
  if (parsed.error.empty()) {
    // A record read cleanly holds only numbers the run is made for.
    Require(parsed.record.topDrive >= 0 && parsed.record.topDrive <= 4);
    Require(parsed.record.memoryKb >= 0);
  }
  for (const host::BaitEntry& entry : parsed.record.bait) {
    Require(FitsAByteString(entry.name));
    Require(!parsed.error.empty() || entry.size >= 0);
  }
  // The same bytes as one number field's text: an integer, or a message and 0.
  const host::NumberValue number = host::ParseNumberText(content.substr(0, 4096));
  Require(number.error.empty() || number.value == 0);
  return 0;
}
