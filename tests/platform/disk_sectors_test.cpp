#include "platform/posix/disk_sectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    pc_ = folder_.Start();
  }

  testsupport::TempPc folder_{
      "[drives]\nC = C\nD = D\nE = E\n"
      "[sectors]\nC = hd0.disk@1\nE = missing.disk\n"
      "[disks]\n80 = hd0.disk\n"};
  std::unique_ptr<platform::Services> pc_;
};

TEST_F(DiskSectorsTest, LogicalSectorsStartAtTheDrivesFirstSector) {
  std::string buffer(1024, '\0');
  ASSERT_EQ(pc_->ReadLogicalSectors(2, 1, 2, buffer.data()), 0);
  EXPECT_EQ(buffer, std::string(512, '2') + std::string(512, '3'));
}

TEST_F(DiskSectorsTest, DiskSectorsCountFromTheMasterBootRecord) {
  std::string buffer(512, '\0');
  ASSERT_EQ(pc_->ReadDiskSectors(0x80, 0, 1, buffer.data()), 0);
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
      {"past the end", pc_->ReadLogicalSectors(2, 2, 2, buffer.data()), 27},
      {"far past the end", pc_->ReadDiskSectors(0x80, 100, 1, buffer.data()), 27},
      {"drive without sectors", pc_->ReadLogicalSectors(3, 0, 1, buffer.data()), 21},
      {"missing image", pc_->ReadLogicalSectors(4, 0, 1, buffer.data()), 21},
      {"drive the PC lacks", pc_->ReadLogicalSectors(5, 0, 1, buffer.data()), 15},
      {"disk the PC lacks", pc_->ReadDiskSectors(0x81, 0, 1, buffer.data()), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.error, c.expected);
  }
}

}  // namespace
