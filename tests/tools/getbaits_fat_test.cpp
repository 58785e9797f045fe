// The bait tool's FAT reader and capture over real FAT12, FAT16 and FAT32
// images made by mkfs.fat and mtools, read through a sector double.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "getbaits/bait_capture.h"
#include "getbaits/fat_reader.h"
#include "getbaits/fat_volume.h"
#include "platform/sector_reads.h"
#include "support/case_name.h"
#include "support/temp_pc.h"

namespace {

using getbaits::FatType;
using getbaits::FatVolume;

constexpr std::uint8_t kDriveC = 2;

std::string Bytes(std::size_t count, unsigned seed) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteAll(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command quietly; its standard output when asked.
std::string Shell(const std::string& command) {
  const std::string line = "MTOOLS_SKIP_CHECK=1 " + command + " 2>&1";
  std::string output;
  FILE* pipe = popen(line.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  char buffer[256];
  while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) {
    output += buffer;
  }
  const int status = pipe == nullptr ? -1 : pclose(pipe);
  EXPECT_EQ(status, 0) << command << "\n" << output;
  return output;
}

// The drive C: of a FAT image; sectors of the image's own size.
class ImageSectors final : public platform::SectorReads {
 public:
  ImageSectors(std::string image, std::uint16_t sectorBytes)
      : image_(std::move(image)), sectorBytes_(sectorBytes) {}
  platform::DosError ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                        std::uint16_t count, char* buffer) override {
    const std::uint64_t start = std::uint64_t{first} * sectorBytes_;
    const std::uint64_t length = std::uint64_t{count} * sectorBytes_;
    if (drive != kDriveC || unreadable_ || start + length > image_.size()) {
      return platform::kSectorNotFound;
    }
    image_.copy(buffer, length, start);
    return platform::kNoError;
  }
  platform::DosError ReadDiskSectors(std::uint8_t, std::uint32_t, std::uint16_t, char*) override {
    return platform::kInvalidDrive;
  }
  void FlushBuffers() override { ++flushes; }
  void MakeUnreadable() { unreadable_ = true; }
  int flushes = 0;

 private:
  std::string image_;
  std::uint16_t sectorBytes_;
  bool unreadable_ = false;
};

struct Layout {
  const char* name;
  FatType type;
  const char* mkfs;  // options of mkfs.fat
  unsigned kilobytes;
  std::uint16_t sectorBytes;
};

std::ostream& operator<<(std::ostream& out, const Layout& layout) {
  return out << layout.name;
}

constexpr Layout kLayouts[] = {
    {"Fat12", FatType::kFat12, "-F 12", 1440, 512},
    {"Fat16", FatType::kFat16, "-F 16", 20000, 512},
    {"Fat16Sectors4096", FatType::kFat16, "-F 16 -S 4096", 80000, 4096},
    {"Fat32", FatType::kFat32, "-F 32", 40000, 512},
};

std::uint32_t Field(std::string_view entry, std::size_t at, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes; i-- > 0;) {
    value = value << 8 | static_cast<std::uint8_t>(entry[at + i]);
  }
  return value;
}

// The clusters of a file, as mshowfat lists them ("<4-5> <8-11>").
std::vector<std::uint32_t> ClustersOf(const std::string& image, const std::string& file) {
  std::vector<std::uint32_t> clusters;
  const std::string listed = Shell("mshowfat -i " + image + " ::" + file);
  for (std::size_t at = listed.find('<'); at != std::string::npos; at = listed.find('<', at + 1)) {
    const std::size_t dash = listed.find_first_of("->", at);
    const std::uint32_t from = std::stoul(listed.substr(at + 1));
    const std::uint32_t to = listed[dash] == '-' ? std::stoul(listed.substr(dash + 1)) : from;
    for (std::uint32_t cluster = from; cluster <= to; ++cluster) {
      clusters.push_back(cluster);
    }
  }
  return clusters;
}

// The baits of the home directory C:\GUARD\HOME, and what of them the image holds.
constexpr const char* kHomeDir = "C:\\GUARD\\HOME";
const char* const kBaitNames[] = {"BAIT1.COM", "BAIT2.COM", "BAIT3.COM", "BAIT4.COM", "BAIT5.EXE"};

struct Scenario {
  std::string imagePath;
  std::string image;
  std::array<std::optional<std::string>, 5> baits;  // none: not in the home directory
  std::string outer;                                // C:\GUARD\OUTER.EXE, beside the home directory
  FatVolume volume;
};

// BAIT1.COM under a mixed-case long name; BAIT2.COM in two pieces around a
// file kept; BAIT3.COM after a deleted BAIT3.COM of other bytes; no
// BAIT4.COM; BAIT5.EXE of several clusters.
Scenario MakeScenario(const testsupport::TempPc& pc, const Layout& layout) {
  Scenario scenario;
  scenario.imagePath = pc.HostPath("fat.img");
  Shell(std::string("mkfs.fat -C ") + layout.mkfs + " " + scenario.imagePath + " " +
        std::to_string(layout.kilobytes));
  const std::string& img = scenario.imagePath;
  const std::string home = "::/GUARD/HOME/";
  EXPECT_TRUE(getbaits::ParseBootSector(ReadAll(img).data(), scenario.volume));
  const std::size_t cluster =
      std::size_t{scenario.volume.bytesPerSector} * scenario.volume.sectorsPerCluster;
  auto put = [&](const std::string& name, const std::string& bytes) {
    const std::string source = pc.HostPath("source");
    WriteAll(source, bytes);
    Shell("mcopy -i " + img + " " + source + " " + home + name);
  };
  Shell("mmd -i " + img + " ::/GUARD ::/GUARD/HOME");
  scenario.baits[0] = Bytes(999, 1);
  // Mixed case takes a long name: its pieces lie just before the entry.
  put("Bait1.Com", *scenario.baits[0]);
  put("GAP.TMP", Bytes(cluster, 2));
  put("KEPT.TMP", Bytes(cluster, 3));
  Shell("mdel -i " + img + " " + home + "GAP.TMP");
  if (scenario.volume.type == FatType::kFat32) {
    // FAT32's hint of the next free cluster, made unknown, so that mtools
    // fills the gap first there too.
    std::string bytes = ReadAll(img);
    const std::size_t info = Field(bytes, 48, 2) * std::size_t{scenario.volume.bytesPerSector};
    bytes.replace(info + 492, 4, "\xFF\xFF\xFF\xFF");
    WriteAll(img, bytes);
  }
  scenario.baits[1] = Bytes(3 * cluster + 5, 4);
  put("BAIT2.COM", *scenario.baits[1]);
  // mtools gives a new file the first free entry, a deleted one too: the
  // deleted BAIT3.COM is made by hand from an entry before the live one.
  put("BAIT3.OLD", Bytes(700, 5));
  scenario.baits[2] = Bytes(800, 6);
  put("BAIT3.COM", *scenario.baits[2]);
  scenario.baits[4] = Bytes(2 * cluster + 100, 7);
  put("BAIT5.EXE", *scenario.baits[4]);
  scenario.outer = Bytes(cluster + 9, 8);
  WriteAll(pc.HostPath("source"), scenario.outer);
  Shell("mcopy -i " + img + " " + pc.HostPath("source") + " ::/GUARD/OUTER.EXE");
  scenario.image = ReadAll(img);
  EXPECT_NE(scenario.image.find(std::string("B\0a\0i\0t\0", 8)), std::string::npos)
      << "no long name";
  const std::size_t older = scenario.image.find("BAIT3   OLD");
  EXPECT_NE(older, std::string::npos);
  EXPECT_LT(older, scenario.image.find("BAIT3   COM"));
  scenario.image.replace(older, 11,
                         "\xE5"
                         "AIT3   COM");
  WriteAll(img, scenario.image);
  return scenario;
}

// The list of the baits' paths the checker leaves, each bait in directory.
std::string BaitList(std::string_view directory) {
  std::string list;
  for (const char* name : kBaitNames) {
    list += std::string(directory) + "\\" + name + "\r\n";
  }
  return list;
}

// Writes the list of the home directory's baits and starts a program there.
std::unique_ptr<platform::Services> StartInHome(const testsupport::TempPc& pc) {
  pc.WriteHostFile("C/GUARD/HOME/DISKLIST.SEC", BaitList(kHomeDir));
  return pc.Start(kHomeDir);
}

std::string CaptureFile(const testsupport::TempPc& pc, std::string_view name) {
  return pc.ReadHostFile("C/GUARD/HOME/" + std::string(name));
}

class CaptureOnLayout : public ::testing::TestWithParam<Layout> {};

// Every bait found comes with its entry as the disk has it and its bytes
// from its chain; the missing bait has a zero entry and no image.
TEST_P(CaptureOnLayout, GivesEachBaitsEntryAndBytes) {
  const Layout& layout = GetParam();
  testsupport::TempPc pc;
  const Scenario scenario = MakeScenario(pc, layout);
  ASSERT_EQ(scenario.volume.type, layout.type);
  const std::vector<std::uint32_t> bait2 = ClustersOf(scenario.imagePath, "/GUARD/HOME/BAIT2.COM");
  ASSERT_EQ(bait2.size(), 4u);
  ASSERT_NE(bait2[1], bait2[0] + 1) << "BAIT2.COM is not in pieces";
  ImageSectors sectors(scenario.image, layout.sectorBytes);
  const std::unique_ptr<platform::Services> services = StartInHome(pc);

  EXPECT_EQ(getbaits::CaptureBaits(*services, sectors), getbaits::kWritten);

  EXPECT_EQ(sectors.flushes, 1);
  const std::string entries = CaptureFile(pc, "DISKENT.SEC");
  ASSERT_EQ(entries.size(), 5u * 32u);
  for (std::size_t bait = 0; bait < 5; ++bait) {
    SCOPED_TRACE(kBaitNames[bait]);
    const std::string_view entry = std::string_view(entries).substr(bait * 32, 32);
    const std::string image = "DISKIMG" + std::to_string(bait + 1) + ".SEC";
    if (!scenario.baits[bait]) {
      EXPECT_EQ(entry, std::string(32, '\0'));
      EXPECT_FALSE(pc.HostFileExists("C/GUARD/HOME/" + image));
      continue;
    }
    std::string name = kBaitNames[bait];
    name = name.substr(0, name.find('.')) + std::string(8 - name.find('.'), ' ') +
           name.substr(name.find('.') + 1);
    EXPECT_EQ(entry.substr(0, 11), name);
    EXPECT_EQ(static_cast<std::uint8_t>(entry[11]), 0x20);
    EXPECT_EQ(Field(entry, 28, 4), scenario.baits[bait]->size());
    const std::uint32_t high = layout.type == FatType::kFat32 ? Field(entry, 20, 2) << 16 : 0;
    EXPECT_EQ(high | Field(entry, 26, 2),
              ClustersOf(scenario.imagePath, "/GUARD/HOME/" + std::string(kBaitNames[bait]))[0]);
    EXPECT_EQ(CaptureFile(pc, image), *scenario.baits[bait]);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CaptureOnLayout, ::testing::ValuesIn(kLayouts),
                         testsupport::CaseName());

// Sets the FAT entry of cluster in the first FAT.
void SetFatEntry(std::string& image, const FatVolume& volume, std::uint32_t cluster,
                 std::uint32_t value) {
  const std::size_t fat = std::size_t{volume.fatStart} * volume.bytesPerSector;
  switch (volume.type) {
    case FatType::kFat12: {
      const std::size_t at = fat + cluster + cluster / 2;
      std::uint32_t pair = Field(image, at, 2);
      pair =
          (cluster & 1) != 0 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0x0FFF);
      image[at] = static_cast<char>(pair);
      image[at + 1] = static_cast<char>(pair >> 8);
      break;
    }
    case FatType::kFat16:
      image[fat + cluster * 2] = static_cast<char>(value);
      image[fat + cluster * 2 + 1] = static_cast<char>(value >> 8);
      break;
    case FatType::kFat32:
      for (std::size_t i = 0; i < 4; ++i) {
        image[fat + cluster * 4 + i] = static_cast<char>(value >> (8 * i));
      }
      break;
  }
}

std::uint32_t EndMark(FatType type) {
  return type == FatType::kFat12 ? 0xFFF : type == FatType::kFat16 ? 0xFFFF : 0x0FFFFFFF;
}

std::uint32_t BadMark(FatType type) {
  return type == FatType::kFat12 ? 0xFF7 : type == FatType::kFat16 ? 0xFFF7 : 0x0FFFFFF7;
}

// A fault put into BAIT2.COM's chain (of four clusters at least).
struct ChainFault {
  const char* name;
  // The cluster whose entry changes (an index into the chain) and its new value.
  std::size_t at;
  std::uint32_t (*value)(const std::vector<std::uint32_t>& chain, const FatVolume& volume);
};

std::ostream& operator<<(std::ostream& out, const ChainFault& fault) {
  return out << fault.name;
}

constexpr ChainFault kChainFaults[] = {
    {"FreeClusterInside", 1, [](const auto&, const FatVolume&) { return std::uint32_t{0}; }},
    {"ClusterPastTheVolume", 1,
     [](const auto&, const FatVolume& volume) { return volume.clusterCount + 2; }},
    {"BadClusterMark", 1,
     [](const auto&, const FatVolume& volume) { return BadMark(volume.type); }},
    {"EndsBeforeTheSize", 2,
     [](const auto&, const FatVolume& volume) { return EndMark(volume.type); }},
    // Inside the size: its fourth cluster is its first again.
    {"LoopsBackInsideTheSize", 2, [](const auto& chain, const FatVolume&) { return chain[0]; }},
};

class ChainFaults : public ::testing::TestWithParam<std::tuple<Layout, ChainFault>> {};

// A chain that cannot give the bait's bytes whole gives no image of them
// (none, or other bytes); its entry and the other baits stay.
TEST_P(ChainFaults, LeaveNoImageOfThatBait) {
  const auto& [layout, fault] = GetParam();
  testsupport::TempPc pc;
  Scenario scenario = MakeScenario(pc, layout);
  const std::vector<std::uint32_t> chain = ClustersOf(scenario.imagePath, "/GUARD/HOME/BAIT2.COM");
  ASSERT_EQ(chain.size(), 4u);
  SetFatEntry(scenario.image, scenario.volume, chain[fault.at],
              fault.value(chain, scenario.volume));
  ImageSectors sectors(scenario.image, layout.sectorBytes);
  const std::unique_ptr<platform::Services> services = StartInHome(pc);

  EXPECT_EQ(getbaits::CaptureBaits(*services, sectors), getbaits::kWritten);

  EXPECT_TRUE(!pc.HostFileExists("C/GUARD/HOME/DISKIMG2.SEC") ||
              CaptureFile(pc, "DISKIMG2.SEC") != *scenario.baits[1]);
  EXPECT_EQ(CaptureFile(pc, "DISKENT.SEC").substr(32, 9), "BAIT2   C");
  EXPECT_EQ(CaptureFile(pc, "DISKIMG1.SEC"), *scenario.baits[0]);
  EXPECT_EQ(CaptureFile(pc, "DISKIMG5.SEC"), *scenario.baits[4]);
}

std::string ChainFaultName(const testing::TestParamInfo<std::tuple<Layout, ChainFault>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Faults, ChainFaults,
                         ::testing::Combine(::testing::Values(kLayouts[0], kLayouts[1],
                                                              kLayouts[3]),
                                            ::testing::ValuesIn(kChainFaults)),
                         ChainFaultName);

class LongChain : public ::testing::TestWithParam<Layout> {};

// A chain that goes on past the size, as DOSBox's COPY leaves one, gives the
// bait's bytes up to its size: DOS reads no further.
TEST_P(LongChain, GivesTheBytesUpToTheSize) {
  testsupport::TempPc pc;
  Scenario scenario = MakeScenario(pc, GetParam());
  const std::vector<std::uint32_t> chain = ClustersOf(scenario.imagePath, "/GUARD/HOME/BAIT2.COM");
  ASSERT_EQ(chain.size(), 4u);
  const std::uint32_t spare = chain.back() + 100;
  SetFatEntry(scenario.image, scenario.volume, chain.back(), spare);
  SetFatEntry(scenario.image, scenario.volume, spare, EndMark(GetParam().type));
  ImageSectors sectors(scenario.image, GetParam().sectorBytes);
  const std::unique_ptr<platform::Services> services = StartInHome(pc);

  EXPECT_EQ(getbaits::CaptureBaits(*services, sectors), getbaits::kWritten);

  EXPECT_EQ(CaptureFile(pc, "DISKIMG2.SEC"), *scenario.baits[1]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LongChain,
                         ::testing::Values(kLayouts[0], kLayouts[1], kLayouts[3]),
                         testsupport::CaseName());

// What stops the whole capture: nothing is left, an earlier capture neither.
struct CaptureFailure {
  const char* name;
  const char* homeDir;  // of every bait in the list; none: no list
  bool unreadable;      // no sector of the drive reads
  bool noFileSystem;    // the boot sector is all zeros
  int status;
};

std::ostream& operator<<(std::ostream& out, const CaptureFailure& failure) {
  return out << failure.name;
}

constexpr CaptureFailure kCaptureFailures[] = {
    {"DriveUnreadable", kHomeDir, true, false, getbaits::kUnreadable},
    {"NoFileSystem", kHomeDir, false, true, getbaits::kNotFat},
    {"HomeDirectoryMissing", "C:\\GUARD\\AWAY", false, false, getbaits::kNoHomeDirectory},
    {"HomeDirectoryIsAFile", "C:\\GUARD\\HOME\\BAIT1.COM", false, false,
     getbaits::kNoHomeDirectory},
    {"HomeDirectoryOnADriveWithoutSectors", "D:\\GUARD\\HOME", false, false, getbaits::kUnreadable},
    {"HomeDirectoryWithoutDrive", "\\GUARD\\HOME", false, false, getbaits::kBadList},
    {"NoList", nullptr, false, false, getbaits::kBadList},
};

class CaptureFailures : public ::testing::TestWithParam<CaptureFailure> {};

TEST_P(CaptureFailures, LeaveNoCaptureAtAll) {
  const CaptureFailure& failure = GetParam();
  testsupport::TempPc pc;
  Scenario scenario = MakeScenario(pc, kLayouts[1]);
  if (failure.noFileSystem) {
    scenario.image.replace(0, 512, std::string(512, '\0'));
  }
  ImageSectors sectors(scenario.image, 512);
  if (failure.unreadable) {
    sectors.MakeUnreadable();
  }
  if (failure.homeDir != nullptr) {
    pc.WriteHostFile("C/GUARD/HOME/DISKLIST.SEC", BaitList(failure.homeDir));
  }
  pc.WriteHostFile("C/GUARD/HOME/DISKENT.SEC", "earlier");
  pc.WriteHostFile("C/GUARD/HOME/DISKIMG3.SEC", "earlier");
  const std::unique_ptr<platform::Services> services = pc.Start(kHomeDir);

  EXPECT_EQ(getbaits::CaptureBaits(*services, sectors), failure.status);

  EXPECT_FALSE(pc.HostFileExists("C/GUARD/HOME/DISKENT.SEC"));
  for (int bait = 1; bait <= 5; ++bait) {
    EXPECT_FALSE(pc.HostFileExists("C/GUARD/HOME/DISKIMG" + std::to_string(bait) + ".SEC"));
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, CaptureFailures, ::testing::ValuesIn(kCaptureFailures),
                         testsupport::CaseName());

// Bait 5 named by a path with parts that DOS resolves: found where DOS
// would find it, whichever way the path goes there.
struct PathRow {
  const char* name;
  const char* bait5;
  bool outer;  // resolves to C:\GUARD\OUTER.EXE, not the home directory's bait
};

std::ostream& operator<<(std::ostream& out, const PathRow& row) {
  return out << row.name;
}

constexpr PathRow kPathRows[] = {
    {"ParentAndBack", "C:\\GUARD\\HOME\\..\\HOME\\BAIT5.EXE", false},
    {"DotsInPlace", "C:\\GUARD\\HOME\\.\\.\\BAIT5.EXE", false},
    {"AboveTheRoot", "C:\\..\\..\\GUARD\\HOME\\BAIT5.EXE", false},
    {"LowerCaseAndSlashes", "c:/guard/home/bait5.exe", false},
    {"ParentDirectory", "C:\\GUARD\\HOME\\..\\OUTER.EXE", true},
};

class CapturePaths : public ::testing::TestWithParam<std::tuple<Layout, PathRow>> {};

TEST_P(CapturePaths, FindTheBaitWhereDosDoes) {
  const auto& [layout, row] = GetParam();
  testsupport::TempPc pc;
  const Scenario scenario = MakeScenario(pc, layout);
  ImageSectors sectors(scenario.image, layout.sectorBytes);
  std::string list = BaitList(kHomeDir);
  list.replace(list.rfind("C:"), std::string::npos, std::string(row.bait5) + "\r\n");
  pc.WriteHostFile("C/GUARD/HOME/DISKLIST.SEC", list);
  const std::unique_ptr<platform::Services> services = pc.Start(kHomeDir);

  EXPECT_EQ(getbaits::CaptureBaits(*services, sectors), getbaits::kWritten);

  const std::string entries = CaptureFile(pc, "DISKENT.SEC");
  ASSERT_EQ(entries.size(), 160u);
  EXPECT_EQ(entries.substr(128, 11), row.outer ? "OUTER   EXE" : "BAIT5   EXE");
  EXPECT_EQ(CaptureFile(pc, "DISKIMG5.SEC"), row.outer ? scenario.outer : *scenario.baits[4]);
  EXPECT_EQ(CaptureFile(pc, "DISKIMG1.SEC"), *scenario.baits[0]);
}

std::string PathRowName(const testing::TestParamInfo<std::tuple<Layout, PathRow>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Paths, CapturePaths,
                         ::testing::Combine(::testing::Values(kLayouts[0], kLayouts[3]),
                                            ::testing::ValuesIn(kPathRows)),
                         PathRowName);

// An end mark where the deleted BAIT3.COM was: the entries after it, the
// live BAIT3.COM and BAIT5.EXE among them, are no longer part of the
// directory.
TEST(CaptureEndMark, HidesTheEntriesAfterIt) {
  testsupport::TempPc pc;
  Scenario scenario = MakeScenario(pc, kLayouts[1]);
  const std::size_t deleted = scenario.image.find(
      "\xE5"
      "AIT3   COM");
  ASSERT_NE(deleted, std::string::npos);
  ASSERT_EQ(scenario.image.find("\xE5"
                                "AIT3   COM",
                                deleted + 1),
            std::string::npos);
  scenario.image[deleted] = '\0';
  ImageSectors sectors(scenario.image, 512);
  const std::unique_ptr<platform::Services> services = StartInHome(pc);

  EXPECT_EQ(getbaits::CaptureBaits(*services, sectors), getbaits::kWritten);

  const std::string entries = CaptureFile(pc, "DISKENT.SEC");
  ASSERT_EQ(entries.size(), 160u);
  EXPECT_EQ(entries.substr(0, 11), "BAIT1   COM");
  EXPECT_EQ(entries.substr(32, 11), "BAIT2   COM");
  EXPECT_EQ(entries.substr(64, 32), std::string(32, '\0'));
  EXPECT_EQ(entries.substr(128, 32), std::string(32, '\0'));
  EXPECT_FALSE(pc.HostFileExists("C/GUARD/HOME/DISKIMG3.SEC"));
  EXPECT_FALSE(pc.HostFileExists("C/GUARD/HOME/DISKIMG5.SEC"));
}

}  // namespace
