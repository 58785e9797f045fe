#include "recording_services.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace fingerprints_test {

ScreenShot TakeScreenShot(platform::Services& pc) {
  ScreenShot shot;
  for (int row = 0; row < platform::kScreenRows - 1; ++row) {
    std::string characters;
    std::string attributes;
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      const platform::Cell cell = pc.GetCell(row, column);
      characters += static_cast<char>(cell.character);
      attributes += static_cast<char>(cell.attribute);
    }
    shot.characters.push_back(characters);
    shot.attributes.push_back(attributes);
  }
  return shot;
}

// The base is given the inner services before owned_ takes them over; they
// stay where they are.
RecordingServices::RecordingServices(std::unique_ptr<platform::Services> inner, std::string keys)
    : ForwardingServices(*inner), owned_(std::move(inner)), script_(std::move(keys)) {}

platform::DosResult<platform::FoundFile> RecordingServices::FindFirst(std::string_view pattern,
                                                                      std::uint8_t attributes) {
  searches.emplace_back(pattern);
  return ForwardingServices::FindFirst(pattern, attributes);
}

platform::DosResult<std::uint8_t> RecordingServices::Execute(std::string_view program,
                                                             std::string_view tail) {
  std::string_view line = tail;
  if (!line.empty() && line.front() == ' ') {
    line.remove_prefix(1);
  }
  line = line.starts_with("/C ") ? line.substr(3) : std::string_view();
  commands.push_back({std::string(program), std::string(tail), std::string(line), keys.size()});
  return ForwardingServices::Execute(program, tail);
}

void RecordingServices::Exit(std::uint8_t status) {
  std::string_view rest = standardOutput;
  while (!rest.empty()) {
    const ssize_t written = ::write(2, rest.data(), rest.size());
    if (written <= 0) {
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  ForwardingServices::Exit(status);
}

void RecordingServices::WriteStandardOutput(std::string_view bytes) {
  bellsSinceKey_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\a'));
  standardOutput += bytes;
}

std::optional<std::uint8_t> RecordingServices::ReadStandardInput() {
  if (next_ == script_.size()) {
    return std::nullopt;
  }
  keys.push_back({TakeScreenShot(Inner()), bellsSinceKey_});
  bellsSinceKey_ = 0;
  return static_cast<std::uint8_t>(script_[next_++]);
}

// Standard input is redirected, so the keyboard itself never has a key.
std::optional<platform::KeyCode> RecordingServices::TakeKey() {
  return std::nullopt;
}
platform::KeyCode RecordingServices::WaitKey() {
  return 0;
}

void RecordingServices::WaitTicks(std::uint32_t ticks) {
  waits.push_back({ticks, keys.size(), TakeScreenShot(Inner())});
}

}  // namespace fingerprints_test
