#include "platform/posix/disk_sectors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "support/case_name.h"
#include "support/temp_pc.h"

namespace {

// Four sectors, each filled with its own number.
std::string FourSectorImage() {
  std::string image;
  for (char sector = 0; sector < 4; ++sector) {
    image += std::string(512, static_cast<char>('0' + sector));
  }
  return image;
}

class DiskSectorsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteHostFile("hd0.disk", FourSectorImage());
    platform::posix::PcConfigResult read = platform::posix::ReadPcConfig(folder_.Root());
    ASSERT_EQ(read.error, "");
    sectors_.emplace(std::move(read.config));
  }

  testsupport::TempPc folder_{
      "[drives]\nC = C\nD = D\nE = E\n"
      "[sectors]\nC = hd0.disk@1\nE = missing.disk\n"
      "[disks]\n80 = hd0.disk\n81 = missing.disk\n"};
  std::optional<platform::posix::PosixSectorReads> sectors_;
};

TEST_F(DiskSectorsTest, LogicalSectorsStartAtTheDrivesFirstSector) {
  std::string buffer(1024, '\0');
  ASSERT_EQ(sectors_->ReadLogicalSectors(2, 1, 2, buffer.data()), 0);
  EXPECT_EQ(buffer, std::string(512, '2') + std::string(512, '3'));
}

TEST_F(DiskSectorsTest, DiskSectorsCountFromTheMasterBootRecord) {
  std::string buffer(512, '\0');
  ASSERT_EQ(sectors_->ReadDiskSectors(0x80, 0, 1, buffer.data()), 0);
  EXPECT_EQ(buffer, std::string(512, '0'));
}

TEST_F(DiskSectorsTest, RefusalsSayWhy) {
  std::string buffer(2048, '\0');
  struct Case {
    const char* what;
    platform::DosError error;
    platform::DosError expected;
  };
  const Case cases[] = {
      {"past the end", sectors_->ReadLogicalSectors(2, 2, 2, buffer.data()), 27},
      {"far past the end", sectors_->ReadDiskSectors(0x80, 100, 1, buffer.data()), 27},
      {"drive without sectors", sectors_->ReadLogicalSectors(3, 0, 1, buffer.data()), 21},
      {"missing image", sectors_->ReadLogicalSectors(4, 0, 1, buffer.data()), 21},
      {"drive the PC lacks", sectors_->ReadLogicalSectors(5, 0, 1, buffer.data()), 15},
      // Only a disk PC.INI does not name is one the BIOS does not have; a
      // named one that cannot be read is a failed read.
      {"disk the PC lacks", sectors_->ReadDiskSectors(0x82, 0, 1, buffer.data()), 15},
      {"disk with its image missing", sectors_->ReadDiskSectors(0x81, 0, 1, buffer.data()), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.error, c.expected);
  }
}

// One sector source, set up in one way; the PC.INI names it as entry.
struct SourceCase {
  const char* name;
  const char* entry;   // "[sectors] C" or "[disks] 80"
  const char* source;  // as PC.INI gives it, relative to the PC folder
  enum class Kind { kMissing, kFile, kFolder, kUnreadableFile } kind;
  std::size_t bytes;
  const char* reason;  // "": accepted
};

std::ostream& operator<<(std::ostream& out, const SourceCase& c) {
  return out << c.name;
}

class SectorSourceProblemTest : public testing::TestWithParam<SourceCase> {};

constexpr std::size_t kVolumeStart = 63 * 512;

TEST_P(SectorSourceProblemTest, RefusesASourceWithoutAWholeFirstSector) {
  const SourceCase& c = GetParam();
  if (c.kind == SourceCase::Kind::kUnreadableFile && geteuid() == 0) {
    GTEST_SKIP() << "root reads a file of mode 000";
  }
  const std::string entry = c.entry;
  const std::string section = entry.substr(1, entry.find(']') - 1);
  const std::string key = entry.substr(entry.find(']') + 2);
  testsupport::TempPc pc("[drives]\nC = C\n[" + section + "]\n" + key + " = " + c.source + "\n");
  const std::string file = std::string(c.source).substr(0, std::string(c.source).find('@'));
  switch (c.kind) {
    case SourceCase::Kind::kMissing:
      break;
    case SourceCase::Kind::kFile:
    case SourceCase::Kind::kUnreadableFile:
      pc.WriteHostFile(file, std::string(c.bytes, '\xF6'));
      if (c.kind == SourceCase::Kind::kUnreadableFile) {
        ASSERT_EQ(chmod(pc.HostPath(file).c_str(), 0), 0);
      }
      break;
    case SourceCase::Kind::kFolder:
      pc.WriteHostFile(file + "/inside", "");
      break;
  }
  platform::posix::PcConfigResult read = platform::posix::ReadPcConfig(pc.Root());
  ASSERT_EQ(read.error, "");

  const std::string problem = platform::posix::SectorSourceProblem(read.config);
  if (*c.reason == '\0') {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_EQ(problem, entry + " = " + pc.Root() + "/" + c.source + ": " + c.reason);
  }
}

using Kind = SourceCase::Kind;
constexpr const char* kNoFirstSector = "holds 0 of the 512 bytes of its first sector";

constexpr SourceCase kSources[] = {
    {.name = "MissingFile",
     .entry = "[sectors] C",
     .source = "gone.disk",
     .kind = Kind::kMissing,
     .bytes = 0,
     .reason = "missing"},
    {.name = "NoBytes",
     .entry = "[disks] 80",
     .source = "empty.disk",
     .kind = Kind::kFile,
     .bytes = 0,
     .reason = kNoFirstSector},
    {.name = "EndsBeforeItsFirstSector",
     .entry = "[sectors] C",
     .source = "hd0.disk@63",
     .kind = Kind::kFile,
     .bytes = 20'000,
     .reason = kNoFirstSector},
    {.name = "EndsInsideItsFirstSector",
     .entry = "[sectors] C",
     .source = "hd0.disk@63",
     .kind = Kind::kFile,
     .bytes = kVolumeStart + 511,
     .reason = "holds 511 of the 512 bytes of its first sector"},
    {.name = "Folder",
     .entry = "[disks] 81",
     .source = "disks",
     .kind = Kind::kFolder,
     .bytes = 0,
     .reason = "cannot be read: Is a directory"},
    {.name = "NoReadPermission",
     .entry = "[sectors] D",
     .source = "d.vol",
     .kind = Kind::kUnreadableFile,
     .bytes = 512,
     .reason = "cannot be opened: Permission denied"},
    {.name = "WholeFirstSectorAtTheEnd",
     .entry = "[sectors] C",
     .source = "hd0.disk@63",
     .kind = Kind::kFile,
     .bytes = kVolumeStart + 512,
     .reason = ""},
    {.name = "WholeMasterBootRecord",
     .entry = "[disks] 80",
     .source = "hd0.disk",
     .kind = Kind::kFile,
     .bytes = 512,
     .reason = ""},
};

INSTANTIATE_TEST_SUITE_P(Sources, SectorSourceProblemTest, testing::ValuesIn(kSources),
                         testsupport::CaseName());

// Every source is looked at: a good drive does not hide a bad disk after it.
TEST(SectorSourceProblem, NamesTheFirstBadSourceAfterGoodOnes) {
  testsupport::TempPc pc(
      "[drives]\nC = C\n[sectors]\nC = hd0.disk@1\n[disks]\n80 = hd0.disk\n81 = hd1.disk\n");
  pc.WriteHostFile("hd0.disk", FourSectorImage());
  platform::posix::PcConfigResult read = platform::posix::ReadPcConfig(pc.Root());
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(platform::posix::SectorSourceProblem(read.config),
            "[disks] 81 = " + pc.HostPath("hd1.disk") + ": missing");
  pc.WriteHostFile("hd1.disk", std::string(512, '\0'));
  EXPECT_EQ(platform::posix::SectorSourceProblem(read.config), "");
}

}  // namespace
