#include "boot_devices.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace baitwardsetup {
namespace {

namespace fs = std::filesystem;

constexpr int kMostStackedDevices = 8;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    fields.push_back(word);
  }
  return fields;
}

// The block device at path, if it is one.
std::optional<dev_t> BlockDevice(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISBLK(status.st_mode)) {
    return std::nullopt;
  }
  return status.st_rdev;
}

std::string DeviceName(dev_t device) {
  char* name = blkid_devno_to_devname(device);
  if (name == nullptr) {
    return {};
  }
  std::string result = name;
  free(name);
  return result;
}

std::string SysfsName(dev_t device) {
  std::error_code error;
  const fs::path link = fs::read_symlink(
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)),
      error);
  return error ? std::string() : link.filename().string();
}

std::optional<dev_t> DeviceOfSysfsName(const std::string& name) {
  std::ifstream file("/sys/class/block/" + name + "/dev");
  unsigned major = 0;
  unsigned minor = 0;
  char colon = 0;
  if (!(file >> major >> colon >> minor) || colon != ':') {
    return std::nullopt;
  }
  return makedev(major, minor);
}

// A device mapper or RAID device stands on others; follow a single chain
// down to the partition (or disk) that holds the bytes.
std::optional<dev_t> UnderlyingDevice(dev_t device, std::string& problem) {
  for (int depth = 0; depth < kMostStackedDevices; ++depth) {
    const std::string name = SysfsName(device);
    std::vector<std::string> slaves;
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/sys/class/block/" + name + "/slaves", error)) {
      slaves.push_back(entry.path().filename().string());
    }
    if (slaves.empty()) {
      return device;
    }
    if (slaves.size() > 1) {
      problem = DeviceName(device) + " lies on several devices";
      return std::nullopt;
    }
    const std::optional<dev_t> lower = DeviceOfSysfsName(slaves[0]);
    if (!lower) {
      problem = "cannot follow " + DeviceName(device) + " to " + slaves[0];
      return std::nullopt;
    }
    device = *lower;
  }
  problem = DeviceName(device) + " stands on too many layers of devices";
  return std::nullopt;
}

struct MountedPartition {
  dev_t device = 0;
  std::string mountPoint;
};

// The block device of /boot, or of / when /boot is no mount of its own.
std::optional<MountedPartition> BootMount(std::string_view mountinfo, std::string& problem) {
  for (const char* point : {"/boot", "/"}) {
    const std::optional<Mount> mount = FindMount(mountinfo, point);
    if (!mount) {
      continue;
    }
    // A btrfs subvolume has an anonymous device number; its source names the device.
    if (const std::optional<dev_t> source = BlockDevice(mount->source)) {
      return MountedPartition{*source, point};
    }
    if (mount->major != 0 && BlockDevice(DeviceName(makedev(mount->major, mount->minor)))) {
      return MountedPartition{makedev(mount->major, mount->minor), point};
    }
    if (std::string_view(point) == "/") {
      problem = "/ is mounted from " + mount->source + ", which is no block device";
    }
  }
  if (problem.empty()) {
    problem = "nothing is mounted at /";
  }
  return std::nullopt;
}

BootDevices Problem(std::string problem) {
  BootDevices devices;
  devices.problem = std::move(problem) + ": give --disk and --partition";
  return devices;
}

// The partition or disk of device and its whole disk, by their /dev names.
BootDevices DevicesOf(dev_t device, std::string reason) {
  std::string problem;
  const std::optional<dev_t> underlying = UnderlyingDevice(device, problem);
  if (!underlying) {
    return Problem(problem);
  }
  char diskName[256];
  dev_t disk = 0;
  if (blkid_devno_to_wholedisk(*underlying, diskName, sizeof diskName, &disk) != 0) {
    return Problem("no whole disk found for " + DeviceName(*underlying));
  }
  BootDevices devices;
  devices.partition = DeviceName(*underlying);
  devices.disk = DeviceName(disk);
  devices.reason = std::move(reason);
  if (devices.partition.empty() || devices.disk.empty()) {
    return Problem("no device names found in /dev");
  }
  return devices;
}

// The partition of a block device disk with the lowest number; the disk
// itself when it has none.
std::string FirstPartitionOfDisk(dev_t disk, const std::string& diskPath) {
  const std::string name = SysfsName(disk);
  long lowest = 0;
  std::string partition = diskPath;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/sys/class/block/" + name, error)) {
    std::ifstream number(entry.path() / "partition");
    long value = 0;
    if (number >> value && (lowest == 0 || value < lowest)) {
      const std::optional<dev_t> device = DeviceOfSysfsName(entry.path().filename().string());
      const std::string path = device ? DeviceName(*device) : std::string();
      if (!path.empty()) {
        lowest = value;
        partition = path;
      }
    }
  }
  return partition;
}

// The first partition of an image's partition table, as image@start; the
// image itself when it has no table (a file system on the whole disk).
BootDevices FirstPartitionOfImage(const std::string& image) {
  BootDevices devices;
  devices.disk = image;
  devices.partition = image;
  devices.reason = "the disk's first partition";
  blkid_probe probe = blkid_new_probe_from_filename(image.c_str());
  if (probe == nullptr) {
    devices.problem = "cannot read " + image + ": " + std::strerror(errno);
    return devices;
  }
  blkid_probe_enable_partitions(probe, 1);
  blkid_probe_enable_superblocks(probe, 0);
  blkid_partlist partitions = blkid_probe_get_partitions(probe);
  int lowest = 0;
  const int count = partitions == nullptr ? 0 : blkid_partlist_numof_partitions(partitions);
  for (int at = 0; at < count; ++at) {
    blkid_partition partition = blkid_partlist_get_partition(partitions, at);
    const int number = blkid_partition_get_partno(partition);
    if (blkid_partition_is_extended(partition) || (lowest != 0 && number >= lowest)) {
      continue;
    }
    lowest = number;
    devices.partition =
        image + "@" + std::to_string(static_cast<long long>(blkid_partition_get_start(partition)));
  }
  if (lowest == 0) {
    devices.reason = "the whole disk, which has no partition table";
  }
  blkid_free_probe(probe);
  return devices;
}

bool Readable(const std::string& source, std::string& problem) {
  const int descriptor = open(SourceFile(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    problem = "cannot read " + SourceFile(source) + ": " + std::strerror(errno);
    return false;
  }
  close(descriptor);
  return true;
}

}  // namespace

std::optional<Mount> FindMount(std::string_view mountinfo, std::string_view mountPoint) {
  std::optional<Mount> found;
  std::istringstream lines{std::string(mountinfo)};
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional...] - type source options
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() < 7 || fields[4] != mountPoint) {
      continue;
    }
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") {
      ++separator;
    }
    Mount mount;
    char colon = 0;
    std::istringstream number(fields[2]);
    if (separator + 2 >= fields.size() || !(number >> mount.major >> colon >> mount.minor) ||
        colon != ':') {
      continue;
    }
    mount.source = fields[separator + 2];
    found = mount;
  }
  return found;
}

std::string SourceFile(const std::string& source) {
  const std::size_t at = source.rfind('@');
  if (at == std::string::npos || at + 1 == source.size() ||
      source.find_first_not_of("0123456789", at + 1) != std::string::npos) {
    return source;
  }
  return source.substr(0, at);
}

BootDevices ResolveBootDevices(const std::string& disk, const std::string& partition,
                               std::string_view mountinfo) {
  BootDevices devices;
  if (!disk.empty() && !partition.empty()) {
    devices = {disk, partition, "as given", ""};
  } else if (!partition.empty()) {
    const std::optional<dev_t> device = BlockDevice(SourceFile(partition));
    if (!device) {
      devices.problem = partition + " is no block device: give its disk with --disk";
      return devices;
    }
    devices = DevicesOf(*device, "as given");
    devices.partition = partition;
  } else if (!disk.empty()) {
    const std::optional<dev_t> device = BlockDevice(disk);
    if (!device) {
      devices = FirstPartitionOfImage(disk);
    } else {
      // The partition that holds /boot or / when it lies on this disk.
      std::string ignored;
      const std::optional<MountedPartition> boot = BootMount(mountinfo, ignored);
      BootDevices mounted =
          boot ? DevicesOf(boot->device, "the partition that holds " + boot->mountPoint)
               : BootDevices{};
      if (mounted.problem.empty() && BlockDevice(mounted.disk) == device) {
        devices = mounted;
      } else {
        devices = {disk, FirstPartitionOfDisk(*device, disk), "the disk's first partition", ""};
      }
    }
  } else {
    std::string problem;
    const std::optional<MountedPartition> boot = BootMount(mountinfo, problem);
    if (!boot) {
      return Problem(problem);
    }
    devices = DevicesOf(boot->device, "the partition that holds " + boot->mountPoint);
  }
  if (devices.problem.empty()) {
    for (const std::string* source : {&devices.disk, &devices.partition}) {
      if (!Readable(*source, devices.problem)) {
        break;
      }
    }
  }
  return devices;
}

}  // namespace baitwardsetup
