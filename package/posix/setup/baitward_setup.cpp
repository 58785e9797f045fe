// baitward-setup: sets this machine up for the checker in one step, as the
// manual page's recipe does by hand: PC.INI for the disk and partition that
// hold /boot or /, the home directory's baits and links, FILELIST.INI, the
// first fingerprints, and the service's device list.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "boot_devices.h"
#include "child_program.h"
#include "home_folder.h"
#include "pc_ini_text.h"
#include "setup_options.h"

namespace baitwardsetup {
namespace {

namespace fs = std::filesystem;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// bwsetup's statuses.
constexpr int kSettingsWritten = 0;
constexpr int kSettingsKept = 1;

constexpr const char* kUsage =
    "Usage: baitward-setup [--root DIR] [--disk SOURCE] [--partition SOURCE] [--force]\n"
    "Set this machine up for baitward: write /etc/baitward/PC.INI for the disk and\n"
    "the partition that hold /boot (or / when /boot is no partition of its own),\n"
    "copy the bait programs into /var/lib/baitward and link the installed programs\n"
    "there under their DOS names, write FILELIST.INI with bwsetup, make the\n"
    "fingerprints with baitward /CREATE, let baitward.service read those devices,\n"
    "and report what is protected. An existing PC.INI that names its devices and\n"
    "an existing FILELIST.INI are kept.\n"
    "\n"
    "      --root DIR          the machine's root: DIR/etc/baitward, DIR/var/lib/baitward,\n"
    "                          drive C: is DIR (default /)\n"
    "      --disk SOURCE       BIOS disk 80: a block device or a disk image\n"
    "      --partition SOURCE  C:'s sectors: a block device, or an image with @first\n"
    "                          sector (disk.img@2048)\n"
    "      --force             write PC.INI and FILELIST.INI anew\n"
    "      --help              display this help and exit\n"
    "      --version           output version information and exit\n"
    "\n"
    "Exit status: 0 set up, 1 a failure (said on standard error), 2 a wrong command\n"
    "line.\n"
    "\n"
    "Full documentation: man baitward-setup\n";

constexpr const char* kVersion =
    "baitward-setup (BaitWard) " BAITWARD_VERSION
    "\n"
    "Copyright (C) 2026 The BaitWard developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

int Fail(const std::string& problem) {
  std::cerr << "baitward-setup: " << problem << "\n";
  return kFailed;
}

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Writes the whole file or nothing: a new file renamed over the old one.
bool WriteWhole(const fs::path& path, const std::string& bytes, std::string& problem) {
  const fs::path fresh = path.string() + ".new";
  {
    std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      problem = "cannot write " + fresh.string();
      return false;
    }
  }
  if (chmod(fresh.c_str(), 0644) != 0 || std::rename(fresh.c_str(), path.c_str()) != 0) {
    problem = "cannot write " + path.string();
    std::remove(fresh.c_str());
    return false;
  }
  return true;
}

bool IsBlockDevice(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISBLK(status.st_mode);
}

// The drop-in that lets the sandboxed service read the block devices PC.INI
// names, and nothing else of /dev.
std::string DeviceDropIn(const BootDevices& devices) {
  std::string text =
      "# Written by baitward-setup: the devices PC.INI names, which baitward.service\n"
      "# may read. Run baitward-setup again after changing PC.INI.\n"
      "[Service]\n";
  std::set<std::string> written;
  for (const std::string& source : {devices.partition, devices.disk}) {
    const std::string file = SourceFile(source);
    if (IsBlockDevice(file) && written.insert(file).second) {
      text += "DeviceAllow=" + file + " r\n";
    }
  }
  return text;
}

std::string AbsoluteSource(const std::string& source) {
  return source.empty() ? source : fs::absolute(source).lexically_normal().string();
}

bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The lines of a file, without their line ends.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

int SetUp(const SetupOptions& options) {
  std::error_code error;
  const fs::path prefix = fs::canonical("/proc/self/exe", error).parent_path().parent_path();
  if (error) {
    return Fail("cannot find the install of this program: " + error.message());
  }
  if (const std::string missing = MissingInstalledFile(prefix); !missing.empty()) {
    return Fail("the install lacks " + missing);
  }
  const fs::path root = fs::canonical(options.root, error);
  if (error || !fs::is_directory(root)) {
    return Fail("no folder " + options.root);
  }
  if (!Inside(prefix, root) && root != "/") {
    return Fail("the installed programs in " + prefix.string() + " lie outside " + root.string());
  }
  const fs::path pcFolder = root / "etc/baitward";
  const fs::path home = root / "var/lib/baitward";
  for (const fs::path& folder : {pcFolder, home}) {
    fs::create_directories(folder, error);
    if (error) {
      return Fail("cannot make " + folder.string() + ": " + error.message());
    }
  }

  // PC.INI: one that names its sources is kept; the package's, which names
  // none, is filled in.
  const fs::path pcIni = pcFolder / "PC.INI";
  const PcIniSources existing = ReadPcIniSources(Bytes(pcIni));
  const bool configured = !existing.partition.empty() || !existing.disk.empty();
  BootDevices devices;
  std::string pcIniNote;
  if (configured && !options.force) {
    if (!options.disk.empty() || !options.partition.empty()) {
      std::cerr << "baitward-setup: " << pcIni.string()
                << " names its devices already; --force writes it anew\n";
      return kWrongUsage;
    }
    devices = {existing.disk, existing.partition, "as PC.INI names it", ""};
    pcIniNote = "kept";
  } else {
    std::ifstream mountinfo("/proc/self/mountinfo");
    devices = ResolveBootDevices(
        AbsoluteSource(options.disk), AbsoluteSource(options.partition),
        std::string(std::istreambuf_iterator<char>(mountinfo), std::istreambuf_iterator<char>()));
    if (!devices.problem.empty()) {
      return Fail(devices.problem);
    }
    std::string problem;
    if (!WriteWhole(pcIni, PcIniText(root.string(), devices.partition, devices.disk), problem)) {
      return Fail(problem);
    }
    pcIniNote = "written";
  }

  std::string problem;
  const std::vector<std::string> changes = PrepareHome(home, prefix, problem);
  if (!problem.empty()) {
    return Fail(problem);
  }
  std::vector<std::string> arguments{std::string(kDosHome)};
  if (options.force) {
    arguments.push_back("/Y");
  }
  const ChildEnd settings =
      RunChild({(prefix / "bin/bwsetup").string(), arguments, home.string(), pcFolder.string()});
  if (settings.status != kSettingsWritten && settings.status != kSettingsKept) {
    return Fail("bwsetup could not write FILELIST.INI:\n" + settings.output);
  }
  const ChildEnd create =
      RunChild({(prefix / "bin/baitward").string(), {"/CREATE"}, home.string(), pcFolder.string()});
  if (create.status != 0) {
    return Fail("baitward /CREATE ended with status " + std::to_string(create.status) + ":\n" +
                create.output);
  }
  MakeFingerprintsPrivate(home);

  const fs::path dropInFolder = root / "etc/systemd/system/baitward.service.d";
  fs::create_directories(dropInFolder, error);
  if (error || !WriteWhole(dropInFolder / "baitward-setup.conf", DeviceDropIn(devices), problem)) {
    return Fail(problem.empty() ? "cannot make " + dropInFolder.string() : problem);
  }
  if (root == "/" && fs::is_directory("/run/systemd/system")) {
    // The drop-in takes effect at the service's next start; failing to
    // reload only delays that to the next boot.
    (void)RunChild({"/bin/systemctl", {"daemon-reload"}, "/", pcFolder.string()});
  }

  const std::vector<std::string> filelist = Lines(Bytes(home / "FILELIST.INI"));
  const bool bootProtected =
      filelist.size() > 2 && filelist[2] != "0" && fs::file_size(home / "CBOOT.CHK", error) > 0;
  const bool tableProtected = fs::file_size(home / "PART.CHK", error) > 0 && !error;

  std::cout << "BaitWard is set up:\n";
  std::cout << "  " << pcIni.string() << ": " << pcIniNote << "\n";
  std::cout << "  " << (home / "FILELIST.INI").string() << ": "
            << (settings.status == kSettingsWritten ? "written" : "kept") << "\n";
  for (const std::string& change : changes) {
    std::cout << "  " << change << "\n";
  }
  std::cout << "  " << (dropInFolder / "baitward-setup.conf").string()
            << ": the devices baitward.service may read\n";
  std::cout << "Protected (fingerprints made by baitward /CREATE in " << home.string() << "):\n";
  std::cout << "  the boot sector of C:    " << devices.partition << " (" << devices.reason << ")"
            << (bootProtected ? "" : ": cannot be read, not protected") << "\n";
  std::cout << "  the partition table      " << devices.disk
            << (tableProtected ? "" : ": none found, not protected") << "\n";
  std::cout << "  COMMAND.COM and BAITWARD.EXE, the bait programs BAIT1.COM to BAIT5.COM\n";
  std::cout << "  and the memory size\n";
  std::cout << "A check now:  cd " << home.string() << " && DOSPC=" << pcFolder.string()
            << " baitward\n";
  std::cout << "Daily checks: /etc/cron.d/baitward, or systemctl enable --now baitward.timer\n";
  return kDone;
}

// An answer that cannot be written is an error, as GNU programs have it.
int Answered(const char* text) {
  std::cout << text << std::flush;
  if (!std::cout) {
    std::cerr << "baitward-setup: write error\n";
    return kFailed;
  }
  return kDone;
}

}  // namespace
}  // namespace baitwardsetup

int main(int argc, char** argv) {
  using namespace baitwardsetup;
  const SetupOptions options = ParseSetupOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.request) {
    case Request::kHelp:
      return Answered(kUsage);
    case Request::kVersion:
      return Answered(kVersion);
    case Request::kWrongUsage:
      std::cerr << "baitward-setup: " << options.problem
                << "\nTry 'baitward-setup --help' for more information.\n";
      return kWrongUsage;
    case Request::kSetUp:
      break;
  }
  return SetUp(options);
}
