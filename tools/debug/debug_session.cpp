#include "debug/debug_session.h"

#include <algorithm>

#include "host/path_names.h"

namespace debug {
namespace {

constexpr std::uint32_t kWorkAreaSize = 0x10000;
constexpr std::uint32_t kSectorSize = 512;
// The load command takes at most 64 KB in one go, as DEBUG does.
constexpr std::uint32_t kMaximumSectorCount = 0x80;
constexpr std::uint32_t kHighestDrive = 25;
constexpr std::uint32_t kWriteStart = 0x100;

std::string Hex4(std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

}  // namespace

DebugSession::DebugSession(platform::Services& pc, platform::SectorReads& sectors)
    : pc_(pc), sectors_(sectors), reader_(pc), console_(pc.StandardInputIsConsole()) {}

void DebugSession::Run() {
  while (true) {
    const std::optional<InputLine> line = ReadPromptedLine('-');
    if (!line) {
      return;
    }
    // The caret stands at the first byte the line lost.
    if (line->tooLong) {
      ShowError(line->text.size());
      continue;
    }
    if (Execute(line->text) == Outcome::kQuit) {
      return;
    }
  }
}

DebugSession::Outcome DebugSession::Execute(std::string_view line) {
  CommandParser parser(line);
  parser.SkipBlanks();
  const std::size_t commandColumn = parser.Position();
  const std::optional<char> command = parser.TakeLetter();
  if (!command) {
    return Outcome::kContinue;
  }
  switch (*command) {
    case 'N':
      NameFile(parser);
      break;
    case 'L':
      Load(parser);
      break;
    case 'R':
      return SetRegister(parser);
    case 'W':
      WriteNamedFile(parser, commandColumn);
      break;
    case 'Q':
      if (parser.AtEnd()) {
        return Outcome::kQuit;
      }
      ShowError(parser.Position());
      break;
    default:
      ShowError(commandColumn);
      break;
  }
  return Outcome::kContinue;
}

void DebugSession::NameFile(CommandParser& parser) {
  parser.SkipBlanks();
  const std::size_t nameColumn = parser.Position();
  const std::string_view name = parser.TakeRest();
  // A refused name leaves none behind, so the write after it creates no
  // file under the name DOS would have refused or under an older one.
  fileName_.clear();
  if (name.find_first_of(" \t") != std::string_view::npos ||
      !host::BadNameMessage(name, host::Wildcards::kRefused).empty()) {
    ShowError(nameColumn);
    return;
  }
  fileName_ = std::string(name);
}

void DebugSession::Load(CommandParser& parser) {
  const std::optional<std::uint32_t> address = parser.TakeNumber(kWorkAreaSize - 1);
  if (!address) {
    ShowError(parser.Position());
    return;
  }
  const std::optional<std::uint32_t> drive = parser.TakeNumber(kHighestDrive);
  if (!drive) {
    ShowError(parser.Position());
    return;
  }
  const std::optional<std::uint32_t> first = parser.TakeNumber(0xFFFFFFFF);
  if (!first) {
    ShowError(parser.Position());
    return;
  }
  parser.SkipSeparators();
  const std::size_t countColumn = parser.Position();
  const std::optional<std::uint32_t> count = parser.TakeNumber(kMaximumSectorCount);
  // The sectors must fit in the work area from the address on.
  if (!count || *count == 0 || *address + *count * kSectorSize > kWorkAreaSize) {
    ShowError(count ? countColumn : parser.Position());
    return;
  }
  if (!parser.AtEnd()) {
    ShowError(parser.Position());
    return;
  }
  // Read aside first, so that a failed read leaves the work area untouched.
  std::vector<char> sectors(*count * kSectorSize, 0);
  const platform::DosError error =
      sectors_.ReadLogicalSectors(static_cast<std::uint8_t>(*drive), *first,
                                  static_cast<std::uint16_t>(*count), sectors.data());
  if (error != platform::kNoError) {
    std::string message = "Disk error reading drive ";
    message += static_cast<char>('A' + *drive);
    WriteLine(message);
    lastLoadFailed_ = true;
    return;
  }
  GrowWorkArea(*address + *count * kSectorSize);
  std::copy(sectors.begin(), sectors.end(), workArea_.begin() + *address);
  lastLoadFailed_ = false;
}

void DebugSession::GrowWorkArea(std::uint32_t end) {
  // The work area is held only as far as it is used, zeros beyond what was
  // loaded: the whole 64 KB does not fit beside the program on DOS.
  if (workArea_.size() < end) {
    workArea_.resize(end, 0);
  }
}

DebugSession::Outcome DebugSession::SetRegister(CommandParser& parser) {
  parser.SkipBlanks();
  const std::size_t nameColumn = parser.Position();
  std::string name;
  for (std::optional<char> letter; name.size() < 2 && (letter = parser.TakeLetter());) {
    name += *letter;
  }
  if (name != "CX" || !parser.AtEnd()) {
    ShowError(name != "CX" ? nameColumn : parser.Position());
    return Outcome::kContinue;
  }
  WriteLine("CX " + Hex4(cx_));
  const std::optional<InputLine> valueLine = ReadPromptedLine(':');
  if (!valueLine) {
    return Outcome::kQuit;
  }
  if (valueLine->tooLong) {
    ShowError(valueLine->text.size());
    return Outcome::kContinue;
  }
  CommandParser value(valueLine->text);
  if (value.AtEnd()) {
    return Outcome::kContinue;
  }
  const std::optional<std::uint32_t> number = value.TakeNumber(0xFFFF);
  if (!number || !value.AtEnd()) {
    ShowError(value.Position());
    return Outcome::kContinue;
  }
  cx_ = static_cast<std::uint16_t>(*number);
  return Outcome::kContinue;
}

void DebugSession::WriteNamedFile(CommandParser& parser, std::size_t commandColumn) {
  std::uint32_t start = kWriteStart;
  if (!parser.AtEnd()) {
    const std::optional<std::uint32_t> address = parser.TakeNumber(kWorkAreaSize - 1);
    // Only "w" and "w address": this debugger never writes disk sectors.
    if (!address || !parser.AtEnd()) {
      ShowError(parser.Position());
      return;
    }
    start = *address;
  }
  if (start + cx_ > kWorkAreaSize) {
    ShowError(commandColumn);
    return;
  }
  if (fileName_.empty()) {
    WriteLine("(W)rite error, no destination defined");
    return;
  }
  // A capture whose sectors could not be read must not leave a file that
  // looks like one.
  if (lastLoadFailed_) {
    WriteLine("(W)rite refused, the last load failed");
    return;
  }
  GrowWorkArea(start + cx_);
  WriteLine("Writing " + Hex4(cx_) + " bytes");
  const platform::DosResult<platform::Handle> file = pc_.Create(fileName_);
  if (!file.ok()) {
    WriteLine("File creation error");
    return;
  }
  const platform::DosResult<std::uint16_t> written =
      cx_ == 0 ? platform::DosResult<std::uint16_t>{}
               : pc_.Write(file.value, workArea_.data() + start, cx_);
  const platform::DosError closed = pc_.Close(file.value);
  if (!written.ok() || written.value != cx_ || closed != platform::kNoError) {
    // A part of the bytes would pass for a capture of other ones.
    static_cast<void>(pc_.Delete(fileName_));  // at best; the message says the write failed
    WriteLine("Insufficient space on disk");
  }
}

std::optional<InputLine> DebugSession::ReadPromptedLine(char prompt) {
  const std::string promptText(1, prompt);
  if (console_) {
    pc_.WriteStandardOutput(promptText);
  }
  std::optional<InputLine> line = reader_.ReadLine();
  if (line && !console_) {
    WriteLine(promptText + line->text);
  }
  return line;
}

void DebugSession::ShowError(std::size_t column) {
  // The caret stands under the failing character, one column in for the prompt.
  WriteLine(std::string(column + 1, ' ') + "^ Error");
}

void DebugSession::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  pc_.WriteStandardOutput(line);
}

}  // namespace debug
