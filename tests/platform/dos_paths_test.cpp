#include "platform/posix/dos_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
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
    // Names that differ in case alone, files and folders.
    pc_.WriteHostFile("C/Guard/bait.com", "x");
    pc_.WriteHostFile("C/Guard/BAIT.COM", "x");
    pc_.WriteHostFile("C/CASE/X.TXT", "x");
    pc_.WriteHostFile("C/case/X.TXT", "x");
    services_ = pc_.Start("C:\\GUARD");
  }
  PosixServices& Pc() { return static_cast<PosixServices&>(*services_); }
  // A host path of the PC as HostFileOf gives it: every link of the PC
  // folder's own path followed.
  std::string Resolved(std::string_view relative) const { return ResolvedIn(pc_, relative); }

  static std::string ResolvedIn(const testsupport::TempPc& pc, std::string_view relative) {
    char real[PATH_MAX];
    return std::string(realpath(pc.Root().c_str(), real) != nullptr ? real : "") + "/" +
           std::string(relative);
  }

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
    // The name as given wins over another case of it; of the others, the
    // first in byte order.
    {"bait.com", "C/Guard/bait.com", true, 0},
    {"BAIT.COM", "C/Guard/BAIT.COM", true, 0},
    {"Bait.Com", "C/Guard/BAIT.COM", true, 0},
    {"C:\\case\\X.TXT", "C/case/X.TXT", true, 0},
    {"C:\\CASE\\X.TXT", "C/CASE/X.TXT", true, 0},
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
      EXPECT_EQ(file.value.hostPath, Resolved(c.hostPath));
      EXPECT_EQ(file.value.exists, c.exists);
    }
  }
}

TEST_F(DosPathsTest, EachDriveKeepsItsOwnCurrentDirectory) {
  EXPECT_EQ(Pc().SetCurrentDirectory("d:\\data"), 0);
  EXPECT_EQ(Pc().CurrentDrive(), 2);
  EXPECT_EQ(Pc().HostFileOf("D:D.TXT").value.hostPath, Resolved("D/DATA/D.TXT"));
  EXPECT_EQ(Pc().HostFileOf("FINGERS.CHK").value.hostPath, Resolved("C/Guard/Fingers.chk"));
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

// Links in drive C:: to a file and a folder of the same drive, and to a
// file, a folder and a program outside it.
class DosPathsLinkTest : public DosPathsTest {
 protected:
  void SetUp() override {
    DosPathsTest::SetUp();
    pc_.WriteHostFile("SECRET", "secret");
    pc_.WriteHostFile("OUTSIDE/X", "x");
    Program("OUTSIDE/PROG.COM", "touch '" + pc_.HostPath("OUTSIDE/RAN") + "'");
    Program("C/DOS/PROG.COM", "exit 7");
    Link("Fingers.chk", "C/Guard/INLINK.CHK");
    Link("../DOS", "C/Guard/INDIR");
    Link("../DOS/PROG.COM", "C/Guard/INPROG.COM");
    Link(pc_.HostPath("SECRET"), "C/Guard/OUT.CHK");
    Link(pc_.HostPath("OUTSIDE"), "C/Guard/OUTDIR");
    Link(pc_.HostPath("OUTSIDE/PROG.COM"), "C/Guard/OUTPROG.COM");
  }

  void Link(const std::string& target, std::string_view relative) {
    ASSERT_EQ(symlink(target.c_str(), pc_.HostPath(relative).c_str()), 0) << relative;
  }
  void Program(std::string_view relative, std::string_view body) {
    pc_.WriteHostFile(relative, "#!/bin/sh\n" + std::string(body) + "\n");
    ASSERT_EQ(chmod(pc_.HostPath(relative).c_str(), 0755), 0);
  }
};

TEST_F(DosPathsLinkTest, HostFilesAreWhereTheirLinksLeadInsideTheDrive) {
  struct Case {
    std::string_view dosPath;
    std::string_view hostPath;  // relative to the PC folder; empty when refused
    platform::DosError error;
  };
  constexpr Case kCases[] = {
      {"INLINK.CHK", "C/Guard/Fingers.chk", 0},
      {"INDIR\\COMMAND.COM", "C/DOS/COMMAND.COM", 0},
      {"OUT.CHK", "", platform::kAccessDenied},
      {"OUTDIR\\X", "", platform::kAccessDenied},
      {"OUTDIR\\NEW.CHK", "", platform::kAccessDenied},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dosPath);
    platform::DosResult<platform::posix::HostFile> file = Pc().HostFileOf(c.dosPath);
    EXPECT_EQ(file.error, c.error);
    EXPECT_EQ(file.value.hostPath, c.error == 0 ? Resolved(c.hostPath) : "");
  }
}

TEST_F(DosPathsLinkTest, AFolderLinkLeadingOutCannotBeEntered) {
  EXPECT_EQ(Pc().SetCurrentDirectory("OUTDIR"), platform::kAccessDenied);
  EXPECT_EQ(Pc().ExtendedError(), platform::kAccessDenied);
  EXPECT_EQ(Pc().CurrentHostDirectory(), pc_.HostPath("C/Guard"));
  EXPECT_EQ(Pc().SetCurrentDirectory("INDIR"), 0);
  EXPECT_EQ(Pc().CurrentDosDirectory(), "C:\\Guard\\INDIR");
}

TEST_F(DosPathsLinkTest, OnlyProgramsInsideTheDriveRun) {
  platform::DosResult<std::uint8_t> outside = Pc().Execute("OUTPROG.COM", "");
  EXPECT_EQ(outside.error, platform::kAccessDenied);
  EXPECT_FALSE(pc_.HostFileExists("OUTSIDE/RAN"));
  platform::DosResult<std::uint8_t> through = Pc().Execute("OUTDIR\\PROG.COM", "");
  EXPECT_EQ(through.error, platform::kAccessDenied);
  EXPECT_FALSE(pc_.HostFileExists("OUTSIDE/RAN"));

  platform::DosResult<std::uint8_t> inside = Pc().Execute("INPROG.COM", "");
  ASSERT_EQ(inside.error, 0);
  EXPECT_EQ(inside.value, 7);
}

TEST_F(DosPathsLinkTest, ChecksNameByNameRefuseTheSameLinks) {
  platform::posix::PcConfigResult read = platform::posix::ReadPcConfig(pc_.Root());
  ASSERT_EQ(read.error, "");
  DosPaths paths(read.config, platform::posix::Resolution::kChecked);
  ASSERT_EQ(paths.DriveFolder(2).InUse(), platform::posix::Resolution::kChecked);
  paths.Start(2, {"Guard"});
  EXPECT_EQ(paths.ResolveFile("INLINK.CHK").value.hostPath, Resolved("C/Guard/Fingers.chk"));
  EXPECT_EQ(paths.ResolveFile("OUT.CHK").error, platform::kAccessDenied);
  EXPECT_EQ(paths.MapFile("OUTDIR\\X").error, platform::kAccessDenied);
  EXPECT_EQ(paths.ChangeDirectory("OUTDIR"), platform::kAccessDenied);
  EXPECT_EQ(paths.ChangeDirectory("INDIR"), 0);
}

// The machine itself as the PC: C: is the host root, and nothing lies outside it.
TEST(DosPathsOnTheHostRoot, LinksLeadWhereTheHostTakesThem) {
  testsupport::TempPc pc;
  pc.WriteHostFile("SECRET", "secret");
  ASSERT_EQ(symlink(pc.HostPath("SECRET").c_str(), pc.HostPath("C/OUT.CHK").c_str()), 0);
  platform::posix::StartState state;
  state.config = platform::posix::DefaultPcConfig("/bin/baitward");
  state.start.drive = 2;
  PosixServices services(std::move(state));
  const std::string dosPath = platform::posix::DosPathOnHostRoot(pc.HostPath("C/OUT.CHK"));
  platform::DosResult<platform::Handle> opened = services.Open(dosPath, platform::Access::kRead);
  ASSERT_TRUE(opened.ok()) << opened.error;
  char bytes[8];
  EXPECT_EQ(services.Read(opened.value, bytes, 8).value, 6);
  EXPECT_EQ(std::string(bytes, 6), "secret");
  EXPECT_EQ(services.Close(opened.value), platform::kNoError);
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

// A drive whose folder is missing holds no directory: it is passed over
// (never read as a folder; the sanitizer build sees such a read), and the
// drives after it are still looked at.
TEST(LocateHostDirectory, SkipsADriveWhoseFolderIsMissing) {
  testsupport::TempPc pc("[drives]\nC = C\nD = GONE\nE = E\n");
  mkdir(pc.HostPath("C/Sub").c_str(), 0755);
  ASSERT_EQ(rmdir(pc.HostPath("GONE").c_str()), 0);
  platform::posix::PcConfigResult read = platform::posix::ReadPcConfig(pc.Root());
  ASSERT_EQ(read.error, "");

  std::optional<DosLocation> inC = DosPaths::LocateHostDirectory(read.config, pc.HostPath("C/Sub"));
  ASSERT_TRUE(inC);
  EXPECT_EQ(inC->drive, 2);
  EXPECT_EQ(inC->names, std::vector<std::string>{"Sub"});
  std::optional<DosLocation> inE = DosPaths::LocateHostDirectory(read.config, pc.HostPath("E"));
  ASSERT_TRUE(inE);
  EXPECT_EQ(inE->drive, 4);
  EXPECT_FALSE(DosPaths::LocateHostDirectory(read.config, pc.HostPath("GONE")));
}

}  // namespace
