#include "pc_ini_text.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace baitwardsetup {
namespace {

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string PcIniText(std::string_view driveFolder, std::string_view partition,
                      std::string_view disk) {
  std::string text;
  text += "; BaitWard: this machine as the PC it checks, written by baitward-setup\n";
  text += "; (see \"man baitward-setup\"); \"baitward-setup --force\" writes it anew.\n";
  text += "[drives]\n";
  text += "; DOS drive C: is the whole machine.\n";
  text += "C = " + std::string(driveFolder) + "\n\n";
  text += "[sectors]\n";
  text += "; C:'s boot sector: the first sector of this partition.\n";
  text += "C = " + std::string(partition) + "\n\n";
  text += "[disks]\n";
  text += "; BIOS disk 80: the disk whose first sector holds the master boot record.\n";
  text += "80 = " + std::string(disk) + "\n\n";
  text += "[bios]\n";
  text += "memory = 640\n\n";
  text += "[environment]\n";
  text += "; The command processor: a link in the home directory to the installed one.\n";
  text += "COMSPEC = " + std::string(kDosHome) + "\\COMMAND.COM\n";
  return text;
}

PcIniSources ReadPcIniSources(std::string_view text) {
  PcIniSources sources;
  std::string section;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') {
      continue;
    }
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      section = Lower(Trimmed(std::string_view(trimmed).substr(1, trimmed.size() - 2)));
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    const std::string key = Lower(Trimmed(std::string_view(trimmed).substr(0, equals)));
    const std::string value = Trimmed(std::string_view(trimmed).substr(equals + 1));
    if (section == "sectors" && key == "c") {
      sources.partition = value;
    } else if (section == "disks" && key == "80") {
      sources.disk = value;
    }
  }
  return sources;
}

}  // namespace baitwardsetup
