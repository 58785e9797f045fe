#pragma once

// Services that pass every call to a real PC's services, with standard
// input redirected to a scripted list of bytes, ticks that pass at once, and
// a record of what the code under test asked for: keys taken, commands run,
// file searches, waits and standard output, with the screen as it stood.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/forwarding_services.h"

namespace fingerprints_test {

// The 24 text rows of the screen: characters, and attributes as bytes.
struct ScreenShot {
  std::vector<std::string> characters;  // index 0 is row 1
  std::vector<std::string> attributes;
};

ScreenShot TakeScreenShot(platform::Services& pc);

struct TakenKey {
  ScreenShot screen;        // as it stood when the key was asked for
  std::size_t bellsBefore;  // bells written since the previous key
};

struct Wait {
  std::uint32_t ticks;
  std::size_t keysTaken;  // keys taken before this wait
  ScreenShot screen;
};

struct Command {
  std::string program;
  std::string tail;
  std::string line;       // the tail less one leading blank and "/C "; empty without "/C "
  std::size_t keysTaken;  // keys taken before this command
};

class RecordingServices : public testsupport::ForwardingServices {
 public:
  RecordingServices(std::unique_ptr<platform::Services> inner, std::string keys);

  std::vector<TakenKey> keys;
  std::vector<Wait> waits;
  std::vector<Command> commands;
  std::vector<std::string> searches;  // FindFirst patterns in order
  std::string standardOutput;

  std::size_t KeysLeft() const { return script_.size() - next_; }

  platform::DosResult<platform::FoundFile> FindFirst(std::string_view pattern,
                                                     std::uint8_t attributes) override;
  platform::DosResult<std::uint8_t> Execute(std::string_view program,
                                            std::string_view tail) override;
  // Copies the standard output recorded so far to standard error, where a
  // death test can match it, then ends the process.
  [[noreturn]] void Exit(std::uint8_t status) override;
  void WriteStandardOutput(std::string_view bytes) override;
  bool StandardInputIsConsole() override { return false; }
  bool StandardOutputIsConsole() override { return false; }
  std::optional<std::uint8_t> ReadStandardInput() override;
  std::optional<platform::KeyCode> TakeKey() override;
  platform::KeyCode WaitKey() override;
  void WaitTicks(std::uint32_t ticks) override;

 private:
  std::unique_ptr<platform::Services> owned_;  // the inner services, kept alive
  std::string script_;
  std::size_t next_ = 0;
  std::size_t bellsSinceKey_ = 0;
};

}  // namespace fingerprints_test
