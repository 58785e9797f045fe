#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_pc.h"
#include "tool_process.h"

namespace {

const std::string kDemo = DEMO_PC_DIR;
constexpr std::uint32_t kPartitionStart = 63;
constexpr std::uint32_t kCylinderBytes = 16 * 63 * 512;

std::string ReadBytes(const std::string& path, std::size_t offset = 0,
                      std::size_t count = std::string::npos) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(std::istreambuf_iterator<char>(file), {});
  return bytes.substr(0, count);
}

std::uint32_t Little(std::string_view bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

std::uint64_t FileSize(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

TEST(DemoPc, DiskHoldsAMasterBootRecordWithOneFatPartitionAtSector63) {
  const std::string disk = kDemo + "/hd0.disk";
  const std::uint64_t size = FileSize(disk);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(size % kCylinderBytes, 0u);
  const std::uint32_t diskSectors = static_cast<std::uint32_t>(size / 512);

  const std::string mbr = ReadBytes(disk, 0, 512);
  EXPECT_EQ(mbr.substr(510), "\x55\xAA");
  EXPECT_EQ(static_cast<std::uint8_t>(mbr[446]), 0x80) << "active";
  EXPECT_EQ(static_cast<std::uint8_t>(mbr[450]), 0x04) << "FAT16 under 32 MB";
  EXPECT_EQ(Little(mbr, 454, 4), kPartitionStart);
  EXPECT_EQ(Little(mbr, 458, 4), diskSectors - kPartitionStart);
  EXPECT_EQ(mbr.substr(462, 48), std::string(48, '\0')) << "only one partition";

  const std::string boot = ReadBytes(disk, kPartitionStart * 512, 512);
  EXPECT_EQ(boot.substr(510), "\x55\xAA");
  EXPECT_EQ(boot.substr(54, 8), "FAT16   ");
  EXPECT_EQ(Little(boot, 11, 2), 512u) << "bytes per sector";
  EXPECT_EQ(Little(boot, 24, 2), 63u) << "sectors per track";
  EXPECT_EQ(Little(boot, 26, 2), 16u) << "heads";
  EXPECT_EQ(Little(boot, 28, 4), kPartitionStart) << "hidden sectors";
  const std::uint32_t volumeSectors =
      Little(boot, 19, 2) != 0 ? Little(boot, 19, 2) : Little(boot, 32, 4);
  EXPECT_GT(volumeSectors, 0u);
  EXPECT_LE(volumeSectors, diskSectors - kPartitionStart);
}

TEST(DemoPc, ToolsCaptureItsBootSectorAndMasterBootRecord) {
  const std::string disk = kDemo + "/hd0.disk";
  testsupport::TempPc pc("[drives]\nC = C\n[sectors]\nC = " + disk + "@63\n[disks]\n80 = " + disk +
                         "\n[bios]\nmemory = 640\n");

  const tooltest::ToolRun getpart =
      tooltest::RunTool(GETPART_PROGRAM, pc.Root(), pc.HostPath("C"), "");
  const tooltest::ToolRun debug =
      tooltest::RunTool(DEBUG_PROGRAM, pc.Root(), pc.HostPath("C"),
                        "n CBOOT.SEC\r\nl100 2 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n");

  EXPECT_EQ(getpart.exitStatus, 0) << getpart.output;
  EXPECT_EQ(pc.ReadHostFile("C/PART.SEC"), ReadBytes(disk, 0, 512));
  EXPECT_EQ(debug.exitStatus, 0) << debug.output;
  EXPECT_EQ(pc.ReadHostFile("C/CBOOT.SEC"), ReadBytes(disk, kPartitionStart * 512, 512));
}

TEST(DemoPc, FileListNamesTheFiveBaitsWithTheirSizes) {
  const std::string guard = kDemo + "/C/GUARD/";
  const std::string list = ReadBytes(guard + "FILELIST.INI");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = list.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(list.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "C:\\GUARD");
  EXPECT_EQ(lines[1], "C:\\DOS");
  EXPECT_EQ(lines[2], "1");
  EXPECT_EQ(lines[3], "640");
  std::set<std::uint64_t> sizes;
  for (int n = 1; n <= 5; ++n) {
    // Four .COM baits and one .EXE.
    const std::string name = "BAIT" + std::to_string(n) + (n == 5 ? ".EXE" : ".COM");
    const std::uint64_t size = FileSize(guard + name);
    SCOPED_TRACE(name);
    EXPECT_EQ(lines[static_cast<std::size_t>(n) + 3], name + "," + std::to_string(size));
    EXPECT_GE(size, 32u);
    sizes.insert(size);
  }
  EXPECT_EQ(sizes.size(), 5u) << "five different sizes";
}

TEST(DemoPc, HoldsCopiesOfTheBuiltPrograms) {
  struct Copy {
    const char* path;
    const char* program;
  };
  for (const Copy& copy :
       {Copy{"C/GUARD/BAITWARD.EXE", BAITWARD_PROGRAM},
        Copy{"C/GUARD/GETPART.EXE", GETPART_PROGRAM},
        Copy{"C/GUARD/GETBAITS.EXE", GETBAITS_PROGRAM}, Copy{"C/DOS/COMMAND.COM", COMMAND_PROGRAM},
        Copy{"C/DOS/DEBUG.EXE", DEBUG_PROGRAM}}) {
    SCOPED_TRACE(copy.path);
    const std::string bytes = ReadBytes(kDemo + "/" + copy.path);
    EXPECT_FALSE(bytes.empty());
    // The built program without its debug information, as an installed one
    // goes in; compared as a whole: a diff of two executables helps nobody.
    const std::string stripped = ::testing::TempDir() + "demo_pc_stripped";
    ASSERT_EQ(
        std::system(("objcopy --strip-debug '" + std::string(copy.program) + "' '" + stripped + "'")
                        .c_str()),
        0);
    EXPECT_TRUE(bytes == ReadBytes(stripped)) << "differs from " << copy.program << " stripped";
    std::remove(stripped.c_str());
    EXPECT_EQ(access((kDemo + "/" + copy.path).c_str(), X_OK), 0);
  }
}

}  // namespace
