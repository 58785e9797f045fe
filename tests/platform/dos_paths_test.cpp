#include "platform/posix/dos_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <ostream>

#include "platform/posix/posix_services.h"
#include "support/temp_pc.h"

namespace {

using platform::posix::DosLocation;
using platform::posix::DosPaths;
using platform::posix::PosixServices;

constexpr std::string_view kThreeDrivePc =
    "[drives]\n"
    "C = C\n"
    "D = D\n"
    "[environment]\n"
    "COMSPEC = C:\\DOS\\COMMAND.COM\n";

class DosPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    pc_.WriteHostFile("C/Guard/Fingers.chk", "x");
    pc_.WriteHostFile("C/DOS/COMMAND.COM", "x");
    pc_.WriteHostFile("C/a long directory name/long file name.text", "x");
    pc_.WriteHostFile("D/DATA/D.TXT", "x");
    services_ = pc_.Start("C:\\GUARD");
  }
  PosixServices& Pc() { return static_cast<PosixServices&>(*services_); }

  testsupport::TempPc pc_{kThreeDrivePc};
  std::unique_ptr<platform::Services> services_;
};

struct MappingCase {
  std::string_view dosPath;
  std::string_view hostPath;  // relative to the PC folder
  bool exists;
  platform::DosError error;
};

std::ostream& operator<<(std::ostream& out, const MappingCase& c) {
  return out << c.dosPath;
}

constexpr MappingCase kMappingCases[] = {
    {"C:\\GUARD\\FINGERS.CHK", "C/Guard/Fingers.chk", true, 0},
    {"c:/guard/fingers.chk", "C/Guard/Fingers.chk", true, 0},
    {"FINGERS.CHK", "C/Guard/Fingers.chk", true, 0},
    {"C:fingers.chk", "C/Guard/Fingers.chk", true, 0},
    {"C:\\.\\GUARD\\.\\FINGERS.CHK", "C/Guard/Fingers.chk", true, 0},
    {"C:\\\\GUARD//FINGERS.CHK", "C/Guard/Fingers.chk", true, 0},
    {"..\\DOS\\COMMAND.COM", "C/DOS/COMMAND.COM", true, 0},
    {"\\..\\..\\DOS\\COMMAND.COM", "C/DOS/COMMAND.COM", true, 0},
    {"C:..\\..\\..\\dos\\command.com", "C/DOS/COMMAND.COM", true, 0},
    {"C:\\a long directory name\\LONG FILE NAME.TEXT",
     "C/a long directory name/long file name.text", true, 0},
    {"new.chk", "C/Guard/NEW.CHK", false, 0},
    {"C:\\DOS\\New Long Name.Text", "C/DOS/NEW LONG NAME.TEXT", false, 0},
    {"D:D.TXT", "D/D.TXT", false, 0},
    {"d:\\data\\d.txt", "D/DATA/D.TXT", true, 0},
    {"C:\\NOWHERE\\X.CHK", "", false, platform::kPathNotFound},
    {"C:\\GUARD\\FINGERS.CHK\\X", "", false, platform::kPathNotFound},
    {"E:\\X.CHK", "", false, platform::kInvalidDrive},
    {"A:X.CHK", "", false, platform::kInvalidDrive},
    {"1:\\X.CHK", "", false, platform::kInvalidDrive},
};

TEST_F(DosPathsTest, MapsDosNamesToHostFiles) {
  for (const MappingCase& c : kMappingCases) {
    SCOPED_TRACE(c);
    platform::DosResult<platform::posix::HostFile> file = Pc().HostFileOf(c.dosPath);
    ASSERT_EQ(file.error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(file.value.hostPath, pc_.HostPath(c.hostPath));
      EXPECT_EQ(file.value.exists, c.exists);
    }
  }
}

TEST_F(DosPathsTest, EachDriveKeepsItsOwnCurrentDirectory) {
  EXPECT_EQ(Pc().SetCurrentDirectory("d:\\data"), 0);
  EXPECT_EQ(Pc().CurrentDrive(), 2);
  EXPECT_EQ(Pc().HostFileOf("D:D.TXT").value.hostPath, pc_.HostPath("D/DATA/D.TXT"));
  EXPECT_EQ(Pc().HostFileOf("FINGERS.CHK").value.hostPath, pc_.HostPath("C/Guard/Fingers.chk"));
  EXPECT_EQ(Pc().CurrentDosDirectory(), "C:\\Guard");

  EXPECT_EQ(Pc().SetCurrentDirectory("..\\DOS"), 0);
  EXPECT_EQ(Pc().CurrentHostDirectory(), pc_.HostPath("C/DOS"));
  EXPECT_EQ(Pc().SetCurrentDirectory("\\..\\.."), 0);
  EXPECT_EQ(Pc().CurrentDosDirectory(), "C:\\");
}

TEST_F(DosPathsTest, RefusesDirectoriesThatAreNotThere) {
  struct Refusal {
    std::string_view path;
    platform::DosError error;
  };
  constexpr Refusal kRefusals[] = {
      {"", platform::kPathNotFound},
      {"C:\\NOWHERE", platform::kPathNotFound},
      {"C:\\GUARD\\FINGERS.CHK", platform::kPathNotFound},
      {"E:\\", platform::kInvalidDrive},
  };
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.path);
    EXPECT_EQ(Pc().SetCurrentDirectory(refusal.path), refusal.error);
    EXPECT_EQ(Pc().ExtendedError(), refusal.error);
    EXPECT_EQ(Pc().CurrentHostDirectory(), pc_.HostPath("C/Guard"));
  }
}

TEST_F(DosPathsTest, KnowsWhichDrivesThePcHas) {
  EXPECT_FALSE(Pc().DriveExists(0));
  EXPECT_TRUE(Pc().DriveExists(2));
  EXPECT_TRUE(Pc().DriveExists(3));
  EXPECT_FALSE(Pc().DriveExists(4));
  EXPECT_FALSE(Pc().DriveExists(200));
}

TEST(LocateHostDirectory, FindsTheInnermostDriveFolder) {
  testsupport::TempPc pc("[drives]\nC = C\nE = C/INNER\n");
  mkdir(pc.HostPath("C/INNER").c_str(), 0755);
  mkdir(pc.HostPath("C/INNER/Sub").c_str(), 0755);
  mkdir(pc.HostPath("C/OTHER").c_str(), 0755);
  platform::posix::PcConfigResult read = platform::posix::ReadPcConfig(pc.Root());
  ASSERT_EQ(read.error, "");

  std::optional<DosLocation> inner =
      DosPaths::LocateHostDirectory(read.config, pc.HostPath("C/INNER/Sub"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->drive, 4);
  EXPECT_EQ(inner->names, std::vector<std::string>{"Sub"});

  std::optional<DosLocation> other =
      DosPaths::LocateHostDirectory(read.config, pc.HostPath("C/OTHER/../OTHER"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->drive, 2);
  EXPECT_EQ(other->names, std::vector<std::string>{"OTHER"});

  std::optional<DosLocation> root = DosPaths::LocateHostDirectory(read.config, pc.HostPath("C"));
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->names.empty());

  EXPECT_FALSE(DosPaths::LocateHostDirectory(read.config, pc.Root()));
  EXPECT_FALSE(DosPaths::LocateHostDirectory(read.config, pc.HostPath("CX")));
}

}  // namespace
