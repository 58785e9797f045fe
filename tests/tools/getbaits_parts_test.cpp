// The bait tool's pure parts: the boot sector's parameters and the FAT type,
// the 8.3 entry form of a name, and the home directory's path.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "getbaits/bait_list.h"
#include "getbaits/bait_path.h"
#include "getbaits/fat_reader.h"
#include "getbaits/fat_volume.h"
#include "support/case_name.h"

namespace {

using getbaits::FatType;
using getbaits::FatVolume;

// A boot sector of a volume with count clusters of one 512-byte sector, one
// reserved sector, one FAT big enough for FAT32 entries, and a 512-entry
// root directory unless FAT32.
std::string BootSector(std::uint32_t clusters, bool fat32) {
  std::string sector(512, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
      sector[at + i] = static_cast<char>(value >> (8 * i));
    }
  };
  const std::uint32_t fatSectors = (clusters + 2) * 4 / 512 + 1;
  const std::uint32_t rootSectors = fat32 ? 0 : 32;
  const std::uint32_t total = 1 + fatSectors + rootSectors + clusters;
  put(11, 512, 2);
  put(13, 1, 1);
  put(14, 1, 2);
  put(16, 1, 1);
  put(17, fat32 ? 0 : 512, 2);
  put(32, total, 4);
  put(fat32 ? 36 : 22, fatSectors, fat32 ? 4 : 2);
  if (fat32) {
    put(44, 2, 4);
  }
  sector[510] = '\x55';
  sector[511] = '\xAA';
  return sector;
}

struct TypeCase {
  const char* name;
  std::uint32_t clusters;
  FatType type;
};

std::ostream& operator<<(std::ostream& out, const TypeCase& c) {
  return out << c.name;
}

constexpr TypeCase kTypeCases[] = {
    {"Fat12AtItsLargest", 4084, FatType::kFat12},
    {"Fat16AtItsSmallest", 4085, FatType::kFat16},
    {"Fat16AtItsLargest", 65524, FatType::kFat16},
    {"Fat32AtItsSmallest", 65525, FatType::kFat32},
};

class FatTypes : public ::testing::TestWithParam<TypeCase> {};

// The type goes by the count of clusters alone.
TEST_P(FatTypes, FollowTheClusterCount) {
  const TypeCase& c = GetParam();
  FatVolume volume;
  ASSERT_TRUE(
      getbaits::ParseBootSector(BootSector(c.clusters, c.type == FatType::kFat32).data(), volume));
  EXPECT_EQ(volume.clusterCount, c.clusters);
  EXPECT_EQ(volume.type, c.type);
}

INSTANTIATE_TEST_SUITE_P(Counts, FatTypes, ::testing::ValuesIn(kTypeCases),
                         testsupport::CaseName());

// One field spoiled in a sound FAT16 or FAT32 boot sector.
struct BadBootSector {
  const char* name;
  bool fat32;
  std::size_t at;
  std::uint32_t value;
  std::size_t bytes;
};

std::ostream& operator<<(std::ostream& out, const BadBootSector& c) {
  return out << c.name;
}

constexpr BadBootSector kBadBootSectors[] = {
    {"SectorOf256Bytes", false, 11, 256, 2},
    {"SectorOf8192Bytes", false, 11, 8192, 2},
    {"SectorOf600Bytes", false, 11, 600, 2},
    {"NoSectorsPerCluster", false, 13, 0, 1},
    {"ThreeSectorsPerCluster", false, 13, 3, 1},
    {"ClusterOver64Kilobytes", false, 11, 4096, 2},  // with 128 sectors a cluster, below
    {"NoReservedSector", false, 14, 0, 2},
    {"NoFat", false, 16, 0, 1},
    {"NoRootDirectoryOnFat16", false, 17, 0, 2},
    {"NoTotalSectors", false, 32, 0, 4},
    {"FatLargerThanTheVolume", false, 22, 0xFFFF, 2},
    {"FatTooSmallForItsClusters", false, 22, 1, 2},
    {"RootDirectoryEntriesOnFat32", true, 17, 512, 2},
    {"ShortFatSizeOnFat32", true, 22, 1, 2},
    {"RootClusterPastTheVolume", true, 44, 0x00FFFFFF, 4},
    {"RootClusterReserved", true, 44, 1, 4},
    {"ActiveFatThatIsNotThere", true, 40, 0x0081, 2},
};

class BadBootSectors : public ::testing::TestWithParam<BadBootSector> {};

TEST_P(BadBootSectors, AreRefused) {
  const BadBootSector& c = GetParam();
  std::string sector = BootSector(c.fat32 ? 70000 : 20000, c.fat32);
  FatVolume volume;
  ASSERT_TRUE(getbaits::ParseBootSector(sector.data(), volume)) << "the sound sector";
  for (std::size_t i = 0; i < c.bytes; ++i) {
    sector[c.at + i] = static_cast<char>(c.value >> (8 * i));
  }
  if (std::string_view(c.name) == "ClusterOver64Kilobytes") {
    sector[13] = static_cast<char>(128);
  }
  EXPECT_FALSE(getbaits::ParseBootSector(sector.data(), volume));
}

INSTANTIATE_TEST_SUITE_P(Fields, BadBootSectors, ::testing::ValuesIn(kBadBootSectors),
                         testsupport::CaseName());

struct NameCase {
  const char* name;
  std::string_view given;
  const char* field;  // nullptr: refused
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
  return out << c.name;
}

constexpr NameCase kNameCases[] = {
    {"BaseAndExtension", "BAIT1.COM", "BAIT1   COM"},
    {"LowerCase", "bait5.exe", "BAIT5   EXE"},
    {"NoExtension", "GUARD", "GUARD      "},
    {"FullLengths", "ABCDEFGH.XYZ", "ABCDEFGHXYZ"},
    {"EmptyExtension", "GUARD.", "GUARD      "},
    {"BaseTooLong", "ABCDEFGHI.COM", nullptr},
    {"ExtensionTooLong", "BAIT1.COMX", nullptr},
    {"SecondDot", "A.B.C", nullptr},
    {"NoBase", ".COM", nullptr},
    {"Empty", "", nullptr},
};

class EntryNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryNames, TakeTheEntryForm) {
  const NameCase& c = GetParam();
  getbaits::EntryName field;
  ASSERT_EQ(getbaits::EntryNameOf(c.given, field), c.field != nullptr);
  // A refused name leaves a field no entry in use bears, never the part of
  // it that fitted ("BAIT1   COM" of "BAIT1.COMX").
  EXPECT_EQ(std::string(field.begin(), field.end()),
            c.field != nullptr ? std::string(c.field) : std::string(11, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Names, EntryNames, ::testing::ValuesIn(kNameCases),
                         testsupport::CaseName());

struct PathCase {
  const char* name;
  std::string_view path;
  int drive;  // -1: refused
  std::string_view directory;
  std::vector<std::string> directories;
  std::string_view file;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) {
  return out << c.name;
}

// A path of 264 characters, past what is kept.
const std::string kTooLong = [] {
  std::string path = "C:";
  for (int i = 0; i < 29; ++i) {
    path += "\\ABCDEFGH";
  }
  return path + "\\BAIT1.COM";
}();

const PathCase kPathCases[] = {
    {"TwoLevels",
     "C:\\GUARD\\HOME\\BAIT1.COM",
     2,
     "C:\\GUARD\\HOME",
     {"GUARD      ", "HOME       "},
     "BAIT1.COM"},
    {"ForwardSlashesAndLowerCase",
     "d:/guard/bait1.com",
     3,
     "D:\\guard",
     {"GUARD      "},
     "bait1.com"},
    {"InTheRoot", "C:\\BAIT1.COM", 2, "C:\\", {}, "BAIT1.COM"},
    {"DotsStayWhereTheyAre",
     "C:\\GUARD\\.\\.\\BAIT5.EXE",
     2,
     "C:\\GUARD",
     {"GUARD      "},
     "BAIT5.EXE"},
    {"ParentAndBack",
     "C:\\GUARD\\..\\GUARD\\BAIT5.EXE",
     2,
     "C:\\GUARD",
     {"GUARD      "},
     "BAIT5.EXE"},
    {"ParentOfTwo", "C:\\GUARD\\HOME\\..\\..\\BAIT5.EXE", 2, "C:\\", {}, "BAIT5.EXE"},
    {"NeverAboveTheRoot",
     "C:\\..\\..\\GUARD\\BAIT5.EXE",
     2,
     "C:\\GUARD",
     {"GUARD      "},
     "BAIT5.EXE"},
    {"DoubledSeparator", "C:\\GUARD\\\\BAIT5.EXE", 2, "C:\\GUARD", {"GUARD      "}, "BAIT5.EXE"},
    {"NoRoot", "C:GUARD\\BAIT1.COM", -1, {}, {}, {}},
    {"NoDrive", "\\GUARD\\BAIT1.COM", -1, {}, {}, {}},
    {"NoFileName", "C:\\GUARD\\", -1, {}, {}, {}},
    {"EndsInParent", "C:\\GUARD\\..", -1, {}, {}, {}},
    {"EndsInDot", "C:\\GUARD\\.", -1, {}, {}, {}},
    // The host's own names need no 8.3 form; the FAT walk finds no entry for them.
    {"LongNamesKept",
     "C:\\GUARDIANSHIP\\BAIT1.COMMAND",
     2,
     "C:\\GUARDIANSHIP",
     {std::string(11, '\0')},
     "BAIT1.COMMAND"},
    {"LongerThanKept", kTooLong, -1, {}, {}, {}},
};

class BaitPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(BaitPaths, ResolveAsDosDoes) {
  const PathCase& c = GetParam();
  getbaits::BaitPath path;
  ASSERT_EQ(path.Resolve(c.path), c.drive >= 0);
  if (c.drive < 0) {
    return;
  }
  EXPECT_EQ(path.Drive(), c.drive);
  EXPECT_EQ(path.Directory(), c.directory);
  EXPECT_EQ(path.Name(), c.file);
  std::vector<std::string> walked;
  getbaits::EntryName name;
  for (std::string_view rest = path.Directories(); getbaits::TakeDirectory(rest, name);) {
    walked.emplace_back(name.begin(), name.end());
  }
  EXPECT_EQ(walked, c.directories);
}

INSTANTIATE_TEST_SUITE_P(Paths, BaitPaths, ::testing::ValuesIn(kPathCases),
                         testsupport::CaseName());

struct ListCase {
  const char* name;
  std::string_view text;
  bool taken;
};

std::ostream& operator<<(std::ostream& out, const ListCase& c) {
  return out << c.name;
}

constexpr std::string_view kFiveLines =
    "C:\\G\\B1.COM\r\nC:\\G\\B2.COM\r\nC:\\G\\B3.COM\r\nC:\\G\\B4.COM\r\nC:\\G\\..\\B5.EXE\r\n";

const ListCase kListCases[] = {
    {"FiveLines", kFiveLines, true},
    {"FourLines", kFiveLines.substr(0, kFiveLines.size() - 16), false},
    {"LastLineWithoutItsEnd", kFiveLines.substr(0, kFiveLines.size() - 2), false},
    {"LinesEndedByLineFeedAlone",
     "C:\\G\\B1.COM\nC:\\G\\B2.COM\nC:\\G\\B3.COM\nC:\\G\\B4.COM\nC:\\G\\B5.EXE\n", false},
    {"ASixthLine",
     "C:\\G\\B1.COM\r\nC:\\G\\B2.COM\r\nC:\\G\\B3.COM\r\nC:\\G\\B4.COM\r\n"
     "C:\\G\\B5.EXE\r\nC:\\G\\B6.EXE\r\n",
     false},
    {"AnEmptyLine", "C:\\G\\B1.COM\r\n\r\nC:\\G\\B3.COM\r\nC:\\G\\B4.COM\r\nC:\\G\\B5.EXE\r\n",
     false},
    {"ALineThatDoesNotResolve",
     "C:\\G\\B1.COM\r\nC:\\G\\B2.COM\r\nG\\B3.COM\r\nC:\\G\\B4.COM\r\nC:\\G\\B5.EXE\r\n", false},
    {"Empty", "", false},
};

class BaitLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(BaitLists, AreTakenOnlyWhole) {
  const ListCase& c = GetParam();
  getbaits::BaitPaths paths;
  ASSERT_EQ(getbaits::ParseBaitList(c.text, paths), c.taken);
  if (c.taken) {
    EXPECT_EQ(paths[0].Directory(), "C:\\G");
    EXPECT_EQ(paths[3].Name(), "B4.COM");
    EXPECT_EQ(paths[4].Directory(), "C:\\");
    EXPECT_EQ(paths[4].Name(), "B5.EXE");
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, BaitLists, ::testing::ValuesIn(kListCases),
                         testsupport::CaseName());

}  // namespace
