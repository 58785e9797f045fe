#pragma once

// One run of the debugger: its 64 KB work area, the file name for the write
// command and register CX, driven by command lines from standard input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debug/command_parser.h"
#include "debug/line_reader.h"
#include "platform/platform.h"
#include "platform/sector_reads.h"

namespace debug {

class DebugSession {
 public:
  // Loads sectors through sectors, and does everything else through pc.
  DebugSession(platform::Services& pc, platform::SectorReads& sectors);

  // Runs commands until q or the end of standard input.
  void Run();

 private:
  enum class Outcome { kContinue, kQuit };

  Outcome Execute(std::string_view line);
  void NameFile(CommandParser& parser);
  void Load(CommandParser& parser);
  Outcome SetRegister(CommandParser& parser);
  void WriteNamedFile(CommandParser& parser, std::size_t commandColumn);
  void GrowWorkArea(std::uint32_t end);

  // Shows the prompt, reads a line and, when it does not come from the
  // console, echoes it so that the transcript reads as typed.
  std::optional<InputLine> ReadPromptedLine(char prompt);
  void ShowError(std::size_t column);
  void WriteLine(std::string_view text);

  platform::Services& pc_;
  platform::SectorReads& sectors_;
  LineReader reader_;
  bool console_;
  std::vector<char> workArea_;
  std::string fileName_;
  std::uint16_t cx_ = 0;
  bool lastLoadFailed_ = false;
};

}  // namespace debug
