// Fuzzing DEBUG's script input: any bytes as standard input must run to an
// end within the input bound, with short output lines, and never create a
// file under a name DOS would refuse.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "debug/debug_session.h"
#include "debug/line_reader.h"
#include "platform/sector_reads.h"
#include "support/fake_services.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// The name rule written out on its own: no control character, blank, double
// quote, + , ; < = > [ ] | * ?, and a colon only after a drive letter.
bool DosWouldTake(std::string_view name) {
  std::size_t start = 0;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    start = 2;
  }
  for (std::size_t i = start; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c <= ' ' || c == 127 ||
        std::string_view("\"+,;<=>[]|*?:").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return !name.empty();
}

// A PC whose files are written nowhere.
class ScriptPc : public testsupport::FakeServices {
 public:
  ScriptPc() { standardInputIsConsole = false; }

  std::size_t bytesTaken = 0;

  std::optional<std::uint8_t> ReadStandardInput() override {
    std::optional<std::uint8_t> byte = FakeServices::ReadStandardInput();
    bytesTaken += byte ? 1 : 0;
    return byte;
  }
  platform::DosResult<platform::Handle> Create(std::string_view path) override {
    Require(DosWouldTake(path));
    return {5, platform::kNoError};
  }
  platform::DosResult<std::uint16_t> Write(platform::Handle, const char*,
                                           std::uint16_t count) override {
    return {count, platform::kNoError};
  }
  platform::DosError Close(platform::Handle) override { return platform::kNoError; }
};

// Sectors of drive C: alone.
class DriveCSectors : public platform::SectorReads {
 public:
  platform::DosError ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                        std::uint16_t count, char* buffer) override {
    if (drive != 2) {
      return platform::kDriveNotReady;
    }
    for (std::size_t i = 0; i < count * std::size_t{512}; ++i) {
      buffer[i] = static_cast<char>(first + i);
    }
    return platform::kNoError;
  }
  platform::DosError ReadDiskSectors(std::uint8_t, std::uint32_t, std::uint16_t, char*) override {
    return platform::kDriveNotReady;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScriptPc pc;
  pc.SetStandardInput(std::string(reinterpret_cast<const char*>(data), size));
  DriveCSectors sectors;
  debug::DebugSession session(pc, sectors);
  session.Run();

  Require(pc.bytesTaken <= debug::kMaximumInputLength + 1);
  // The longest line is the caret under the first byte a line lost.
  const std::string_view output = pc.StandardOutput();
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = output.find("\r\n", start);
    Require(end != std::string_view::npos);
    Require(end - start <= debug::kMaximumLineLength + 1 + std::string_view("^ Error").size());
    start = end + 2;
  }
  return 0;
}
