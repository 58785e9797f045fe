#include "probe_log.h"

namespace probe {

std::string Number(std::uint32_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

bool WriteFile(platform::Services& pc, std::string_view path, std::string_view bytes) {
  const auto file = pc.Create(path);
  if (!file.ok()) {
    return false;
  }
  const auto written = pc.Write(file.value, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  return pc.Close(file.value) == platform::kNoError && written.ok() &&
         written.value == bytes.size();
}

std::string ReadFile(platform::Services& pc, std::string_view path) {
  const auto file = pc.Open(path, platform::Access::kRead);
  if (!file.ok()) {
    return "<missing>";
  }
  std::string bytes(2048, '\0');
  const auto read = pc.Read(file.value, bytes.data(), 2048);
  static_cast<void>(pc.Close(file.value));  // read already: closing a read loses nothing
  bytes.resize(read.ok() ? read.value : 0);
  return bytes;
}

}  // namespace probe
