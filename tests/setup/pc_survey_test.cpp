#include "setup/pc_survey.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fingerprints/fingerprint_files.h"
#include "host/settings_file.h"
#include "platform/posix/disk_sectors.h"
#include "platform/posix/pc_config.h"
#include "support/case_name.h"
#include "support/faulty_services.h"
#include "support/temp_pc.h"

namespace setup {
namespace {

struct ShellCase {
  std::string_view comspec;
  std::optional<std::string_view> shellDir;
};

constexpr ShellCase kShellCases[] = {
    {"C:\\DOS\\COMMAND.COM", "C:\\DOS"}, {"C:\\FREEDOS\\BIN\\COMMAND.COM", "C:\\FREEDOS\\BIN"},
    {"Z:\\COMMAND.COM", "Z:"},           {"A:\\COMMAND.COM", "A:"},
    {"COMMAND.COM", std::nullopt},       {"", std::nullopt},
};

// shellDir is written without a trailing backslash even for a root
// directory, so that the checker's shellDir + "\" + COMMAND.COM is COMSPEC.
TEST(ShellDirectory, IsWhatTheCheckerJoinsBackIntoComspec) {
  for (const ShellCase& c : kShellCases) {
    SCOPED_TRACE(testing::Message() << "COMSPEC " << c.comspec);
    const std::optional<std::string> shellDir = ShellDirectory(c.comspec);
    ASSERT_EQ(shellDir.has_value(), c.shellDir.has_value());
    if (shellDir) {
      EXPECT_EQ(*shellDir, *c.shellDir);
      host::settings.shellDir = *shellDir;
      EXPECT_EQ(fingerprints::ShellPath(fingerprints::kShellName), c.comspec);
    }
  }
}

// A PC with drives C: to G:, each given a sector source or not.
struct DriveCase {
  const char* name;
  std::vector<std::pair<char, std::string_view>> sectors;  // drive, what its source holds
  std::int16_t topDrive;
};

std::ostream& operator<<(std::ostream& out, const DriveCase& c) {
  return out << c.name;
}

// A drive's sectors: bytes that differ from sector to sector.
std::string Sectors(std::size_t bytes) {
  std::string sectors(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) {
    sectors[i] = static_cast<char>(i * 7 + i / 512);
  }
  return sectors;
}

std::string PcIniWithSectors(const DriveCase& c) {
  std::string ini = "[drives]\nC = C\nD = D\nE = E\nF = F\nG = G\n[sectors]\n";
  for (const auto& [drive, contents] : c.sectors) {
    ini += std::string(1, drive) + " = " + std::string(1, drive) + ".vol\n";
  }
  return ini;
}

// What the PC.INI of pc describes, from which BWSETUP's start-up makes its
// sector reads.
platform::posix::PcConfig PcConfigOf(const testsupport::TempPc& pc) {
  platform::posix::PcConfigResult read = platform::posix::ReadPcConfig(pc.Root());
  EXPECT_EQ(read.error, "");
  return std::move(read.config);
}

class ReadableTopDriveTest : public testing::TestWithParam<DriveCase> {};

TEST_P(ReadableTopDriveTest, CountsUpFromCToTheFirstUnreadableDrive) {
  const DriveCase& c = GetParam();
  testsupport::TempPc pc(PcIniWithSectors(c));
  for (const auto& [drive, contents] : c.sectors) {
    if (contents != "missing") {
      pc.WriteHostFile(std::string(1, drive) + ".vol", contents);
    }
  }
  platform::posix::PosixSectorReads sectors(PcConfigOf(pc));
  EXPECT_EQ(ReadableTopDrive(sectors), c.topDrive);
}

const std::string kVolume = Sectors(1024);
const std::string kPartSector = Sectors(300);

INSTANTIATE_TEST_SUITE_P(
    Drives, ReadableTopDriveTest,
    testing::Values(
        DriveCase{"NoSectorSources", {}, 0}, DriveCase{"COnly", {{'C', kVolume}}, 1},
        DriveCase{"CAndD", {{'C', kVolume}, {'D', kVolume}}, 2},
        DriveCase{"NeverAboveF",
                  {{'C', kVolume}, {'D', kVolume}, {'E', kVolume}, {'F', kVolume}, {'G', kVolume}},
                  4},
        DriveCase{"StopsAtUnreadableD", {{'C', kVolume}, {'E', kVolume}}, 1},
        DriveCase{"CImageMissing", {{'C', "missing"}, {'D', kVolume}}, 0},
        DriveCase{"CShorterThanASector", {{'C', kPartSector}}, 0}),
    testsupport::CaseName());

std::string PcIni(std::string_view comspec) {
  return "[drives]\nC = C\n[sectors]\nC = c.vol\n[bios]\nmemory = 512\n[environment]\nCOMSPEC = " +
         std::string(comspec) + "\n";
}

// C:\GUARD with five bait programs of the given sizes, COMMAND.COM in C:\DOS.
class SurveyPcTest : public testing::Test {
 protected:
  explicit SurveyPcTest(std::string_view comspec = "C:\\DOS\\COMMAND.COM") : pc_(PcIni(comspec)) {
    pc_.WriteHostFile("c.vol", kVolume);
    pc_.WriteHostFile("C/DOS/COMMAND.COM", "shell");
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
      WriteBait(i + 1, kSizes[i]);
    }
  }

  void WriteBait(std::size_t number, std::size_t size) {
    pc_.WriteHostFile("C/GUARD/" + std::string(kNames[number - 1]), std::string(size, 'b'));
  }

  // The package's bait set: four .COM and one MZ .EXE.
  static constexpr std::array<const char*, 5> kNames = {"BAIT1.COM", "BAIT2.COM", "BAIT3.COM",
                                                        "BAIT4.COM", "BAIT5.EXE"};
  static constexpr std::array<std::int16_t, 5> kSizes = {0, 999, 2048, 32767, 100};
  testsupport::TempPc pc_;
};

TEST_F(SurveyPcTest, ReadsThisPcsValues) {
  const std::unique_ptr<platform::Services> services = pc_.Start();
  platform::posix::PosixSectorReads sectors(PcConfigOf(pc_));
  const host::Settings settings = SurveyPc(*services, sectors, "C:\\GUARD");
  EXPECT_EQ(settings.homeDir, "C:\\GUARD");
  EXPECT_EQ(settings.shellDir, "C:\\DOS");
  EXPECT_EQ(settings.topDrive, 1);
  EXPECT_EQ(settings.memoryKb, 512);
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    EXPECT_EQ(settings.bait[i].name, kNames[i]);
    EXPECT_EQ(settings.bait[i].size, kSizes[i]);
  }
}

struct SurveyFailure {
  const char* name;
  std::function<void(testsupport::TempPc&)> change;
  std::string_view comspec;
  const char* output;  // a regular expression for what standard error shows
  std::string_view homeDir = "C:\\GUARD";
};

std::ostream& operator<<(std::ostream& out, const SurveyFailure& c) {
  return out << c.name;
}

class SurveyPcFailure : public SurveyPcTest, public testing::WithParamInterface<SurveyFailure> {
 protected:
  SurveyPcFailure() : SurveyPcTest(GetParam().comspec) {}
};

std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.insert(entry.path().string());
  }
  return files;
}

TEST_P(SurveyPcFailure, NamesWhatIsWrongAndEndsWithTheErrorReport) {
  const SurveyFailure& c = GetParam();
  c.change(pc_);
  const std::set<std::string> before = FilesUnder(pc_.HostPath("C"));
  const std::unique_ptr<platform::Services> inner = pc_.Start();
  testsupport::FaultyServices services(*inner);
  platform::posix::PosixSectorReads sectors(PcConfigOf(pc_));
  EXPECT_EXIT(SurveyPc(services, sectors, c.homeDir), testing::ExitedWithCode(255), c.output);
  // Nothing is made: a missing bait program is not left behind empty.
  EXPECT_EQ(FilesUnder(pc_.HostPath("C")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, SurveyPcFailure,
    testing::Values(
        SurveyFailure{
            "BaitMissing",
            [](testsupport::TempPc& pc) { std::remove(pc.HostPath("C/GUARD/BAIT3.COM").c_str()); },
            "C:\\DOS\\COMMAND.COM",
            "BWSETUP: C:.GUARD.BAIT3.COM is missing; FILELIST.INI not written\r\n"
            "\r\nFile not found in module BAITWARD"},
        SurveyFailure{"BaitLongerThan32767Bytes",
                      [](testsupport::TempPc& pc) {
                        pc.WriteHostFile("C/GUARD/BAIT3.COM", std::string(32768, 'b'));
                      },
                      "C:\\DOS\\COMMAND.COM",
                      "BAIT3.COM is longer than the 32,767 bytes of a bait program\r\n"
                      "\r\nOverflow in module BAITWARD"},
        SurveyFailure{"HomeDirectoryMissing",
                      [](testsupport::TempPc& pc) {
                        std::filesystem::rename(pc.HostPath("C/GUARD"), pc.HostPath("C/OTHER"));
                      },
                      "C:\\DOS\\COMMAND.COM", "Path not found in module BAITWARD"},
        SurveyFailure{"NoCommandComWhereComspecPoints", [](testsupport::TempPc&) {},
                      "C:\\4DOS\\4DOS.COM",
                      "BWSETUP: no COMMAND.COM in C:.4DOS, where COMSPEC points\r\n"
                      "\r\nFile not found in module BAITWARD"},
        SurveyFailure{"ComspecWithoutDirectory", [](testsupport::TempPc&) {}, "COMMAND.COM",
                      "BWSETUP: COMSPEC names no directory of COMMAND.COM"},
        // The folder is there on the host, but DOS would refuse the name.
        SurveyFailure{"BaitPathDosRefuses",
                      [](testsupport::TempPc& pc) {
                        for (int number = 1; number <= 5; ++number) {
                          pc.WriteHostFile("C/GU+ARD/BAIT" + std::to_string(number) + ".COM", "b");
                        }
                      },
                      "C:\\DOS\\COMMAND.COM", "\r\nBad file name in module BAITWARD",
                      "C:\\GU+ARD"}),
    testsupport::CaseName());

}  // namespace
}  // namespace setup
