// The pieces of baitward-setup that need no machine: its command line, the
// mount table's reading and PC.INI's sources.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "boot_devices.h"
#include "pc_ini_text.h"
#include "setup_options.h"
#include "support/case_name.h"

namespace baitwardsetup {
namespace {

struct OptionsCase {
  std::string name;
  std::vector<std::string> arguments;
  Request request;
  std::string root;
  std::string disk;
  std::string partition;
  bool force;
  std::string problem;
};

std::ostream& operator<<(std::ostream& out, const OptionsCase& c) {
  return out << c.name;
}

const OptionsCase kOptionsCases[] = {
    {"NoneSetsUpTheRealRoot", {}, Request::kSetUp, "/", "", "", false, ""},
    {"ValuesApartAndJoined",
     {"--root", "/mnt", "--disk=/dev/sdb", "--partition", "/dev/sdb2", "--force"},
     Request::kSetUp,
     "/mnt",
     "/dev/sdb",
     "/dev/sdb2",
     true,
     ""},
    {"HelpAlone", {"--help"}, Request::kHelp, "/", "", "", false, ""},
    {"VersionAlone", {"--version"}, Request::kVersion, "/", "", "", false, ""},
    {"HelpAmongOthersIsUnknown",
     {"--force", "--help"},
     Request::kWrongUsage,
     "/",
     "",
     "",
     false,
     "unknown option --help"},
    {"UnknownOption",
     {"--disks", "x"},
     Request::kWrongUsage,
     "/",
     "",
     "",
     false,
     "unknown option --disks"},
    {"ABareWord", {"sda"}, Request::kWrongUsage, "/", "", "", false, "unexpected argument sda"},
    {"MissingValueAtTheEnd",
     {"--root"},
     Request::kWrongUsage,
     "/",
     "",
     "",
     false,
     "--root needs a value"},
    {"EmptyJoinedValue",
     {"--disk="},
     Request::kWrongUsage,
     "/",
     "",
     "",
     false,
     "--disk needs a value"},
};

class SetupOptionsRow : public testing::TestWithParam<OptionsCase> {};

TEST_P(SetupOptionsRow, ParsesAsExpected) {
  const OptionsCase& c = GetParam();
  const SetupOptions options = ParseSetupOptions(c.arguments);
  EXPECT_EQ(options.request, c.request);
  EXPECT_EQ(options.problem, c.problem);
  if (c.request == Request::kSetUp) {
    EXPECT_EQ(options.root, c.root);
    EXPECT_EQ(options.disk, c.disk);
    EXPECT_EQ(options.partition, c.partition);
    EXPECT_EQ(options.force, c.force);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupOptionsRow, testing::ValuesIn(kOptionsCases),
                         testsupport::CaseName());

constexpr const char* kMountinfo =
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "25 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "30 25 8:1 / /boot rw,relatime shared:5 master:1 - ext2 /dev/sda1 rw\n"
    "31 25 0:45 / /home rw - btrfs /dev/sdb1 rw,subvol=/home\n"
    "40 25 0:50 / / rw - overlay overlay rw,lowerdir=/a\n"
    "41 25 8:3 / /srv rw shared:2\n";

struct MountCase {
  std::string name;
  std::string mountPoint;
  std::optional<Mount> expected;
};

std::ostream& operator<<(std::ostream& out, const MountCase& c) {
  return out << c.name;
}

const MountCase kMountCases[] = {
    {"TheLastMountOfAPointHidesTheOthers", "/", Mount{0, 50, "overlay"}},
    {"OptionalFieldsBeforeTheSeparator", "/boot", Mount{8, 1, "/dev/sda1"}},
    {"AnAnonymousDeviceKeepsItsSource", "/home", Mount{0, 45, "/dev/sdb1"}},
    {"ALineWithoutSeparatorIsSkipped", "/srv", std::nullopt},
    {"NothingMountedThere", "/var", std::nullopt},
    {"APrefixOfAMountPointIsNoMatch", "/bo", std::nullopt},
};

class MountRow : public testing::TestWithParam<MountCase> {};

TEST_P(MountRow, FindsTheMountOfThePoint) {
  const MountCase& c = GetParam();
  const std::optional<Mount> found = FindMount(kMountinfo, c.mountPoint);
  ASSERT_EQ(found.has_value(), c.expected.has_value());
  if (found) {
    EXPECT_EQ(found->major, c.expected->major);
    EXPECT_EQ(found->minor, c.expected->minor);
    EXPECT_EQ(found->source, c.expected->source);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MountRow, testing::ValuesIn(kMountCases), testsupport::CaseName());

TEST(SourceFile, DropsOnlyAFirstSectorNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/sda1", "/dev/sda1"},
      {"disk.img@2048", "disk.img"},
      {"odd@name", "odd@name"},
      {"trailing@", "trailing@"},
  };
  for (const auto& [source, file] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(SourceFile(source), file);
  }
}

struct SourcesCase {
  std::string name;
  std::string text;
  std::string partition;
  std::string disk;
};

std::ostream& operator<<(std::ostream& out, const SourcesCase& c) {
  return out << c.name;
}

const SourcesCase kSourcesCases[] = {
    {"ThePackagesCommentedLines", "[sectors]\n;C = /dev/sda1\n[disks]\n;80 = /dev/sda\n", "", ""},
    {"BothNamed", "[sectors]\nC = /dev/sda1\n[disks]\n80 = /dev/sda\n", "/dev/sda1", "/dev/sda"},
    {"AnyCaseAndBlanks", "[SECTORS]\n  c=img@63 \r\n[Disks]\n\t80 =img\r\n", "img@63", "img"},
    {"OtherDrivesAndDisksAreNotC", "[sectors]\nD = /dev/sdb1\n[disks]\n81 = /dev/sdb\n", "", ""},
    {"TheKeyInAnotherSection", "[drives]\nC = /\n[bios]\n80 = x\n", "", ""},
    {"TheWrittenFileReadsBack", PcIniText("/", "/dev/vda1", "/dev/vda"), "/dev/vda1", "/dev/vda"},
};

class SourcesRow : public testing::TestWithParam<SourcesCase> {};

TEST_P(SourcesRow, ReadsCsSectorsAndDisk80) {
  const SourcesCase& c = GetParam();
  const PcIniSources sources = ReadPcIniSources(c.text);
  EXPECT_EQ(sources.partition, c.partition);
  EXPECT_EQ(sources.disk, c.disk);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourcesRow, testing::ValuesIn(kSourcesCases),
                         testsupport::CaseName());

}  // namespace
}  // namespace baitwardsetup
