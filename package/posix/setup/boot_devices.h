#pragma once

// Which disk and partition the checker protects: given on the command line,
// or found from the mounts of /boot and / through libblkid and /sys.

#include <optional>
#include <string>
#include <string_view>

namespace baitwardsetup {

// One line of /proc/self/mountinfo: the device number and the source.
struct Mount {
  unsigned major = 0;
  unsigned minor = 0;
  std::string source;
};

// The mount at mountPoint in a mountinfo text: the last one, which hides the
// others. None when nothing is mounted there.
std::optional<Mount> FindMount(std::string_view mountinfo, std::string_view mountPoint);

// The two sources for PC.INI, or what kept them from being found.
struct BootDevices {
  std::string disk;       // BIOS disk 80: the whole disk
  std::string partition;  // C:'s sectors: "/dev/sda1", or "disk.img@2048"
  std::string reason;     // for the report: "the partition that holds /boot"
  std::string problem;    // set when no devices were found
};

// Completes what the command line gave (either, both or none), reading
// mountinfo for the partition that holds /boot or /.
BootDevices ResolveBootDevices(const std::string& disk, const std::string& partition,
                               std::string_view mountinfo);

// The host file of a source ("disk.img@63" is disk.img).
std::string SourceFile(const std::string& source);

}  // namespace baitwardsetup
