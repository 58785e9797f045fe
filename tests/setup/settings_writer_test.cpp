#include "setup/settings_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/faulty_services.h"
#include "support/temp_pc.h"

namespace setup {
namespace {

using testsupport::FaultyServices;
using Call = FaultyServices::Call;

host::Settings SampleSettings() {
  host::Settings settings;
  settings.homeDir = "C:\\GUARD";
  settings.shellDir = "Z:";
  settings.topDrive = 0;
  settings.memoryKb = 639;
  const std::int16_t sizes[] = {1, 999, 4096, 32767, 12345};
  for (std::size_t i = 0; i < settings.bait.size(); ++i) {
    settings.bait[i] = {"BAIT" + std::to_string(i + 1) + ".COM", sizes[i]};
  }
  return settings;
}

constexpr std::string_view kSampleFile =
    "C:\\GUARD\r\nZ:\r\n0\r\n639\r\nBAIT1.COM,1\r\nBAIT2.COM,999\r\nBAIT3.COM,4096\r\n"
    "BAIT4.COM,32767\r\nBAIT5.COM,12345\r\n";

class SettingsWriterTest : public testing::Test {
 protected:
  SettingsWriterTest() : inner_(pc_.Start("C:\\")), services_(*inner_) {}

  testsupport::TempPc pc_;
  std::unique_ptr<platform::Services> inner_;
  FaultyServices services_;
};

TEST_F(SettingsWriterTest, WritesTheUsualLayoutWithCrLfOverAnOlderFile) {
  pc_.WriteHostFile("C/FILELIST.INI", std::string(2000, 'x'));
  WriteSettingsFile(services_, "C:\\FILELIST.INI", SettingsLines(SampleSettings()));
  EXPECT_EQ(pc_.ReadHostFile("C/FILELIST.INI"), kSampleFile);
  EXPECT_EQ(services_.OpenHandles(), 0u);
}

// What BWSETUP writes is what the checker's reader makes of it again.
TEST_F(SettingsWriterTest, TheCheckersReaderGetsTheRecordBack) {
  const host::Settings written = SampleSettings();
  const host::ParsedSettings read = host::ParseSettings(kSampleFile);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.record.homeDir, written.homeDir);
  EXPECT_EQ(read.record.shellDir, written.shellDir);
  EXPECT_EQ(read.record.topDrive, written.topDrive);
  EXPECT_EQ(read.record.memoryKb, written.memoryKb);
  for (std::size_t i = 0; i < written.bait.size(); ++i) {
    EXPECT_EQ(read.record.bait[i].name, written.bait[i].name);
    EXPECT_EQ(read.record.bait[i].size, written.bait[i].size);
  }
}

struct FailureCase {
  const char* name;
  std::function<void(FaultyServices&)> inject;
  const char* message;
  bool olderFileStays;  // the failure came before the older file was cut
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  return out << c.name;
}

class SettingsWriterFailure : public SettingsWriterTest,
                              public testing::WithParamInterface<FailureCase> {};

TEST_P(SettingsWriterFailure, LeavesNoHalfWrittenFile) {
  const FailureCase& c = GetParam();
  pc_.WriteHostFile("C/FILELIST.INI", "older settings\r\n");
  c.inject(services_);
  EXPECT_EXIT(WriteSettingsFile(services_, "C:\\FILELIST.INI", SettingsLines(SampleSettings())),
              testing::ExitedWithCode(255),
              std::string(c.message) + " in module BAITWARD at address");
  if (c.olderFileStays) {
    EXPECT_EQ(pc_.ReadHostFile("C/FILELIST.INI"), "older settings\r\n");
  } else {
    EXPECT_FALSE(pc_.HostFileExists("C/FILELIST.INI"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsWriterFailure,
    testing::Values(FailureCase{"DiskFull", [](FaultyServices& s) { s.InjectShortWrite(); },
                                "Disk full", false},
                    FailureCase{"WriteProtected",
                                [](FaultyServices& s) { s.InjectWriteProtected(Call::kWrite); },
                                "Permission denied", false},
                    FailureCase{"CloseFails",
                                [](FaultyServices& s) { s.InjectDriveNotReady(Call::kClose); },
                                "Disk not ready", false},
                    FailureCase{"CreateRefused",
                                [](FaultyServices& s) { s.InjectSharingViolation(Call::kCreate); },
                                "Permission denied", true}),
    testsupport::CaseName());

}  // namespace
}  // namespace setup
