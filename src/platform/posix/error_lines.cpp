#include "platform/posix/error_lines.h"

#include <errno.h>
#include <unistd.h>

#include "platform/posix/posix_services.h"

namespace platform::posix {
namespace {

constexpr std::string_view kSettingsFileName = "FILELIST.INI";

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCaseName(a) == UpperCaseName(b);
}

// The checker's settings file missing from where it was looked for: on a PC
// that is the machine itself, most likely because DOSPC was not set.
bool IsMissingSettingsFile(const FailedFile& failed) {
  const std::size_t separator = failed.dosPath.find_last_of('\\');
  const std::string_view name = std::string_view(failed.dosPath).substr(separator + 1);
  return failed.call == FileCall::kOpen && failed.error == kFileNotFound &&
         SameNameIgnoringCase(name, kSettingsFileName);
}

}  // namespace

std::string_view ProgramName() {
  return program_invocation_short_name;
}

namespace {

// The length of the UTF-8 sequence text starts with, and its code point; 0
// when it is none (a stray, overlong or cut byte).
std::size_t Utf8Sequence(std::string_view text, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    least = 0x80;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    least = 0x800;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    least = 0x10000;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint < least || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
}

}  // namespace

std::string EscapedForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t codePoint = 0;
    std::size_t length = Utf8Sequence(text, codePoint);
    if (length == 0 || IsControl(codePoint)) {
      length = length == 0 ? 1 : length;
      AppendEscaped(out, text.substr(0, length));
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return out;
}

std::vector<std::string> FailureLines(std::string_view program, std::string_view message,
                                      const std::optional<FailedFile>& failed,
                                      bool pcIsTheMachine) {
  std::string line = EscapedForTerminal(program);
  line += ": ";
  if (failed) {
    line += EscapedForTerminal(failed->dosPath);
    line += ": ";
  }
  line += message;
  std::vector<std::string> lines{line};
  if (failed && pcIsTheMachine && IsMissingSettingsFile(*failed)) {
    lines.push_back(EscapedForTerminal(program) +
                    ": without DOSPC the PC is this machine itself (C: is /); to name another, "
                    "set DOSPC to a PC folder holding PC.INI (see baitward(1))");
  }
  return lines;
}

bool IsInputEndedMessage(std::string_view message) {
  return message == "Input past end of file";
}

std::string MissingFingerprintLine(std::string_view program, std::string_view dosPath) {
  const std::string name = EscapedForTerminal(program);
  return name + ": " + EscapedForTerminal(dosPath) + ": missing; run \"" + name +
         " /CREATE\" to rebuild the fingerprints";
}

std::string TerminalSizeNotice(std::string_view program, TerminalSize size) {
  return std::string(program) + ": the terminal is " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + "; the screen needs " + std::to_string(kScreenColumns) + "x" +
         std::to_string(kScreenRows);
}

bool ErrorLines::OnScreenTerminal() const {
  return terminal_.Shows(STDERR_FILENO);
}

void ErrorLines::Notice(std::string_view line) {
  if (OnScreenTerminal()) {
    AtEnd(line);
    return;
  }
  WriteAll(STDERR_FILENO, std::string(line) + "\n");
}

void ErrorLines::AtEnd(std::string_view line) {
  held_.emplace_back(line);
}

void ErrorLines::Finish() {
  for (const std::string& line : held_) {
    WriteAll(STDERR_FILENO, line + "\n");
  }
  held_.clear();
}

}  // namespace platform::posix
