#include "platform/posix/pc_config.h"

#include <fcntl.h>
#include <ini.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace platform::posix {
namespace {

// inih's line buffer holds the line, its CR LF and a NUL.
static_assert(kPcIniMaximumLineLength + 3 <= INI_MAX_LINE);

std::string HostPathIn(std::string_view root, std::string_view path) {
  if (!path.empty() && path.front() == '/') {
    return std::string(path);
  }
  std::string full(root);
  if (full.empty() || full.back() != '/') {
    full += '/';
  }
  full += path;
  return full;
}

std::optional<std::uint32_t> ParseNumber(std::string_view text, int base) {
  if (text.empty() || text.size() > 10) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
  }
  if (value > 0xFFFFFFFFu) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// "image@63" names sector 63 of image as the first; a name holding "@" and
// no number behind it is taken whole.
std::optional<SectorSource> ParseSectorSource(std::string_view root, std::string_view text) {
  SectorSource source;
  std::string_view path = text;
  std::size_t at = text.rfind('@');
  if (at != std::string_view::npos) {
    std::optional<std::uint32_t> first = ParseNumber(text.substr(at + 1), 10);
    if (first) {
      source.firstSector = *first;
      path = text.substr(0, at);
    }
  }
  if (path.empty()) {
    return std::nullopt;
  }
  source.hostPath = HostPathIn(root, path);
  return source;
}

std::optional<int> DriveIndex(std::string_view name) {
  if (name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0]))) {
    return std::nullopt;
  }
  return std::toupper(static_cast<unsigned char>(name[0])) - 'A';
}

// The sections a PC.INI may have; any other is a typo to refuse.
constexpr std::string_view kSections[] = {"drives", "sectors", "disks", "bios", "environment"};

bool IsKnownSection(std::string_view name) {
  return std::any_of(std::begin(kSections), std::end(kSections), [&](std::string_view known) {
    return name.size() == known.size() && strncasecmp(name.data(), known.data(), known.size()) == 0;
  });
}

// The text inih reads, handed over one line at a time so that each entry and
// each fault is known by its line.
struct Reader {
  std::string_view root;
  std::string_view rest;
  int lineNumber = 0;
  PcConfig config;
  // The first fault, with its line.
  std::string error;

  void Fail(const std::string& what) {
    if (error.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " + what;
    }
  }
};

// The name of the section a line opens, as inih takes it: from the first
// "[" after blanks (and a byte order mark on the first line) to the first
// "]"; none for any other line.
std::optional<std::string_view> SectionOpened(std::string_view line, bool firstLine) {
  if (firstLine && line.starts_with("\xEF\xBB\xBF")) {
    line.remove_prefix(3);
  }
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
    line.remove_prefix(1);
  }
  if (line.empty() || line.front() != '[') {
    return std::nullopt;
  }
  const std::size_t end = line.find(']');
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  return line.substr(1, end - 1);
}

// inih's line source: one line of the text, its end included, at most
// size - 1 bytes; NULL at the end of the text.
char* ReadLine(char* buffer, int size, void* user) {
  Reader& reader = *static_cast<Reader*>(user);
  if (reader.rest.empty() || size < 2) {
    return nullptr;
  }
  const std::size_t end = reader.rest.find('\n');
  std::size_t length = end == std::string_view::npos ? reader.rest.size() : end + 1;
  length = std::min(length, static_cast<std::size_t>(size - 1));
  const std::string_view line = reader.rest.substr(0, length);
  std::copy(line.begin(), line.end(), buffer);
  buffer[length] = '\0';
  reader.rest.remove_prefix(length);
  ++reader.lineNumber;
  if (std::optional<std::string_view> section = SectionOpened(line, reader.lineNumber == 1);
      section && !IsKnownSection(*section)) {
    reader.Fail("unknown section [" + std::string(*section) + "]");
  }
  return buffer;
}

int HandleEntry(void* user, const char* section, const char* name, const char* value) {
  Reader& reader = *static_cast<Reader*>(user);
  std::string_view key(name);
  std::string_view text(value);
  auto fail = [&](std::string_view what) {
    reader.Fail(std::string(what) + " in [" + section + "]: " + name + " = " + value);
    return 0;
  };
  if (*section == '\0') {
    reader.Fail(std::string("entry outside any section: ") + name + " = " + value);
    return 0;
  }
  if (strcasecmp(section, "drives") == 0) {
    std::optional<int> drive = DriveIndex(key);
    if (!drive || text.empty()) {
      return fail("bad drive");
    }
    reader.config.driveFolders[*drive] = HostPathIn(reader.root, text);
  } else if (strcasecmp(section, "sectors") == 0) {
    std::optional<int> drive = DriveIndex(key);
    std::optional<SectorSource> source = ParseSectorSource(reader.root, text);
    if (!drive || !source) {
      return fail("bad sector source");
    }
    reader.config.driveSectors[*drive] = *source;
  } else if (strcasecmp(section, "disks") == 0) {
    std::optional<std::uint32_t> disk = ParseNumber(key, 16);
    std::optional<SectorSource> source = ParseSectorSource(reader.root, text);
    if (!disk || *disk < 0x80 || *disk > 0xFF || !source) {
      return fail("bad disk");
    }
    reader.config.disks.emplace_back(static_cast<std::uint8_t>(*disk), *source);
  } else if (strcasecmp(section, "bios") == 0) {
    if (strcasecmp(name, "memory") != 0) {
      return fail("unknown key");
    }
    std::optional<std::uint32_t> kb = ParseNumber(text, 10);
    if (!kb || *kb > 0xFFFF) {
      return fail("bad memory size");
    }
    reader.config.memoryKb = static_cast<std::uint16_t>(*kb);
  } else if (strcasecmp(section, "environment") == 0) {
    for (auto& entry : reader.config.environment) {
      if (entry.first == key) {
        entry.second = text;
        return 1;
      }
    }
    reader.config.environment.emplace_back(std::string(key), std::string(text));
  } else {
    return fail("unknown section");
  }
  return 1;
}

std::string RootWithoutSlash(std::string_view root) {
  std::string text(root);
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

// What inih cannot be trusted with: a NUL ends its text early, and a line
// longer than its buffer is read as several lines. "" when there is neither.
std::string TextFault(std::string_view text) {
  if (text.size() > kPcIniMaximumSize) {
    return "longer than " + std::to_string(kPcIniMaximumSize) + " bytes";
  }
  std::size_t lineNumber = 1;
  for (std::size_t start = 0; start < text.size(); ++lineNumber) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, next - start);
    if (!line.empty() && line.back() == '\n') {
      line.remove_suffix(1);
    }
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.find('\0') != std::string_view::npos) {
      return "NUL byte in line " + std::to_string(lineNumber);
    }
    if (line.size() > kPcIniMaximumLineLength) {
      return "line " + std::to_string(lineNumber) + " longer than " +
             std::to_string(kPcIniMaximumLineLength) + " bytes";
    }
    start = next;
  }
  return {};
}

// Reads at most limit bytes of a regular host file into bytes; the reason
// when it cannot be opened or read, "" otherwise. The open never waits: a
// FIFO or a device in its place would hold the start up for good.
std::string ReadAtMost(const std::string& hostPath, std::size_t limit, std::string& bytes) {
  const int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    const bool outOfHandles = errno == EMFILE || errno == ENFILE;
    return "cannot open " + hostPath + (outOfHandles ? ": too many open files" : "");
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return hostPath + ": not a regular file";
  }
  bytes.assign(limit, '\0');
  std::size_t size = 0;
  while (size < limit) {
    const ssize_t got = read(descriptor, bytes.data() + size, limit - size);
    if (got > 0) {
      size += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      close(descriptor);
      return "cannot read " + hostPath;
    }
  }
  close(descriptor);
  bytes.resize(size);
  return {};
}

}  // namespace

PcConfigResult ParsePcConfig(std::string_view root, std::string_view text) {
  Reader reader;
  const std::string rootText = RootWithoutSlash(root);
  reader.root = rootText;
  reader.config.root = rootText;
  const std::string iniPath = HostPathIn(rootText, kPcIniName);
  PcConfigResult result;
  if (std::string fault = TextFault(text); !fault.empty()) {
    result.error = iniPath + ": " + fault;
    return result;
  }
  reader.rest = text;
  const int status = ini_parse_stream(ReadLine, &reader, HandleEntry, &reader);
  if (!reader.error.empty()) {
    result.error = iniPath + ": " + reader.error;
  } else if (status != 0) {
    result.error = iniPath + ": bad line " + std::to_string(status);
  }
  result.config = std::move(reader.config);
  return result;
}

PcConfigResult ReadPcConfig(std::string_view root) {
  const std::string iniPath = HostPathIn(RootWithoutSlash(root), kPcIniName);
  std::string text;
  if (std::string fault = ReadAtMost(iniPath, kPcIniMaximumSize + 1, text); !fault.empty()) {
    PcConfigResult result;
    result.error = fault;
    return result;
  }
  return ParsePcConfig(root, text);
}

std::string DosPathOnHostRoot(std::string_view hostPath) {
  std::string dos = "C:";
  if (hostPath.empty() || hostPath.front() != '/') {
    dos += '\\';
  }
  for (char c : hostPath) {
    dos += c == '/' ? '\\' : c;
  }
  return dos;
}

std::string DefaultCommandProcessor(std::string_view programHostPath) {
  const std::string_view folder = programHostPath.substr(0, programHostPath.rfind('/') + 1);
  if (folder.size() > 1) {
    const std::string_view prefix = folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
    if (!prefix.empty()) {
      const std::string installed = std::string(prefix) + std::string(kInstalledCommandProcessor);
      struct stat status;
      if (stat(installed.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return installed;
      }
    }
  }
  return std::string(folder) + "command";
}

PcConfig DefaultPcConfig(std::string_view programHostPath) {
  PcConfig config;
  config.driveFolders[2] = "/";
  config.environment.emplace_back("COMSPEC",
                                  DosPathOnHostRoot(DefaultCommandProcessor(programHostPath)));
  return config;
}

}  // namespace platform::posix
