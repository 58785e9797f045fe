// Building the fingerprints on a fresh demo PC: "/CREATE", and a first
// normal run that finds none.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <iostream>
#include <vector>

#include "demo_pc.h"

namespace e2e {
namespace {

constexpr std::size_t kSectorBytes = 512;
// The demo disk's partition, drive C:, starts at sector 63.
constexpr std::size_t kVolumeStart = 63 * kSectorBytes;
constexpr const char* kBaits[] = {"BAIT1.COM", "BAIT2.COM", "BAIT3.COM", "BAIT4.COM", "BAIT5.EXE"};

std::string Hexdump(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < 64; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text + (bytes.size() > 64 ? "... (" + std::to_string(bytes.size()) + " bytes)" : "");
}

#define EXPECT_BYTES(actual, expected) \
  EXPECT_TRUE((actual) == (expected))  \
      << #actual << ": " << Hexdump(actual) << "\nexpected: " << Hexdump(expected)

// The directory entry of a file as the fingerprints keep it: the archive
// bit (and read-only when its owner cannot write it), then the time and the
// date of its modification in UTC, as DOS packs them, low byte first.
std::string EntryOf(const DemoPc& pc, const std::string& relative) {
  struct stat status {};
  if (::stat(pc.HostPath(relative).c_str(), &status) != 0) {
    return {};
  }
  struct tm parts {};
  ::gmtime_r(&status.st_mtime, &parts);
  const unsigned date = ((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday;
  const unsigned time = (parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2);
  return {static_cast<char>((status.st_mode & S_IWUSR) != 0 ? 0x20 : 0x21),
          static_cast<char>(time & 0xFF), static_cast<char>(time >> 8),
          static_cast<char>(date & 0xFF), static_cast<char>(date >> 8)};
}

// The programs and the baits copied whole, and the baits' entries.
void ExpectWholeImages(const DemoPc& pc) {
  EXPECT_BYTES(pc.Read("C/GUARD/COMMAND.CPY"), pc.Read("C/DOS/COMMAND.COM"));
  EXPECT_BYTES(pc.Read("C/GUARD/BAITWARD.CPY"), pc.Read("C/GUARD/BAITWARD.EXE"));
  std::string entries;
  for (int entry = 1; entry <= 5; ++entry) {
    const std::string bait = std::string("C/GUARD/") + kBaits[entry - 1];
    EXPECT_BYTES(pc.Read("C/GUARD/FILEIMG" + std::to_string(entry) + ".CHK"), pc.Read(bait));
    entries += EntryOf(pc, bait);
  }
  EXPECT_BYTES(pc.Read("C/GUARD/FILECHK3.CHK"), entries);
}

// Every fingerprint file of C:, the partition table and the programs holds
// the bytes of what it stands for.
void ExpectFingerprints(const DemoPc& pc) {
  const std::string disk = pc.Read("hd0.disk");
  ASSERT_GE(disk.size(), kVolumeStart + kSectorBytes);
  EXPECT_BYTES(pc.Read("C/GUARD/CBOOT.CHK"), disk.substr(kVolumeStart, kSectorBytes));
  // The partition tool writes the master boot record alone.
  EXPECT_BYTES(pc.Read("C/GUARD/PART.CHK"), disk.substr(0, kSectorBytes));
  // No capture outlives its copy.
  EXPECT_FALSE(pc.Exists("C/GUARD/CBOOT.SEC"));
  EXPECT_FALSE(pc.Exists("C/GUARD/PART.SEC"));

  EXPECT_BYTES(pc.Read("C/GUARD/COMMAND.CHK"), pc.Read("C/DOS/COMMAND.COM").substr(0, 128));
  EXPECT_BYTES(pc.Read("C/GUARD/BAITWARD.CHK"), pc.Read("C/GUARD/BAITWARD.EXE").substr(0, 128));

  std::string heads;
  std::string tails;
  for (const char* bait : kBaits) {
    const std::string bytes = pc.Read(std::string("C/GUARD/") + bait);
    ASSERT_GE(bytes.size(), 32u) << bait;
    heads += bytes.substr(0, 32);
    tails += bytes.substr(bytes.size() - 32);
  }
  EXPECT_BYTES(pc.Read("C/GUARD/FILECHK1.CHK"), heads);
  EXPECT_BYTES(pc.Read("C/GUARD/FILECHK2.CHK"), tails);
  EXPECT_FALSE(pc.Exists("C/GUARD/GETBOOT.SCR"));
  ExpectWholeImages(pc);
}

TEST(Create, WritesEveryFingerprintAndShowsTheBlueBox) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const TerminalResult result = pc.Create();
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  SCOPED_TRACE(result.Describe());

  ExpectFingerprints(pc);
  // The demo PC protects drive C: only.
  for (const char* other : {"DBOOT.CHK", "EBOOT.CHK", "FBOOT.CHK"}) {
    EXPECT_FALSE(pc.Exists(std::string("C/GUARD/") + other)) << other;
  }

  const Screen& screen = result.screen;
  const std::uint8_t blue = Attribute(15, 1);
  ExpectFrame(screen, 10, 14, 50, 12, blue);
  const std::string message = "! Created Fingerprint Files !";
  ExpectCentred(screen, 11, message, blue);
  ExpectBlank(screen, 11, 15, CentreColumn(message) - 1, blue);
  ExpectBlank(screen, 11, CentreColumn(message) + static_cast<int>(message.size()), 64, blue);
  for (int row = 1; row <= 24; ++row) {
    if (row < 10 || row > 12) {
      ExpectBlank(screen, row, 1, 80, Attribute(7, 0));
    }
  }
  // The exit leaves the prompt on the line below the box, not on its edge.
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{13, 1}));
  EXPECT_EQ(result.bells, 0);

  // Its own CPU time, not counting the debugger, the partition tool and the
  // command processors it runs.
  ASSERT_GE(result.ownCpuNs, 0);
  std::cout << "/CREATE own CPU time: " << result.ownCpuNs / 1000 << " us\n";
  RecordProperty("create_own_cpu_us", std::to_string(result.ownCpuNs / 1000));
  EXPECT_LT(result.ownCpuNs, 50'000'000);
}

// The red warning of a missing fingerprint file.
void ExpectMissingWarning(const Screen& screen) {
  const std::uint8_t red = Attribute(15, 4);
  ExpectFrame(screen, 1, 5, 70, 15, red, kVersionText, Attribute(11, 4));
  struct Line {
    int row;
    int column;
    const char* text;
    std::uint8_t attribute;
  };
  const Line kLines[] = {
      {3, 32, "!!! WARNING !!!", Attribute(31, 4)},
      {5, 15, "One or more of the Fingerprint files are missing.", red},
      {7, 11, "This could be caused by one or more of the reasons below:", red},
      {9, 16, "1. You are running BaitWard for the first time.", red},
      {10, 16, "2. Something or someone has deleted the files.  ", red},
      {12, 17, "Press ANY key to rebuild the Fingerprint files", red},
  };
  for (const Line& line : kLines) {
    ExpectText(screen, line.row, line.column, line.text, line.attribute);
  }
  for (int row : {2, 4, 6, 8, 11, 13, 14}) {
    ExpectBlank(screen, row, 6, 75, red);
  }
  for (int row = 16; row <= 24; ++row) {
    ExpectBlank(screen, row, 1, 80, Attribute(15, 0));
  }
}

// The screen while a rebuild runs: cleared, the message blinking on row 17.
void ExpectRebuildMessage(const Screen& screen, const std::string& message) {
  ExpectCentred(screen, 17, message, Attribute(31, 4));
  for (int row = 1; row <= 16; ++row) {
    ExpectBlank(screen, row, 1, 80, Attribute(15, 0));
  }
}

TEST(FirstRun, WarnsTwiceForTopDriveFourAndRebuildsEverything) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_TRUE(pc.Replace("C/GUARD/FILELIST.INI", "\r\n1\r\n", "\r\n4\r\n"));
  // Every protected drive must have a boot sector to read: D: to F: are
  // drives of their own whose sectors are the same partition as C:'s.
  ASSERT_TRUE(pc.Replace("PC.INI", "C = C\n", "C = C\nD = D\nE = E\nF = F\n"));
  ASSERT_TRUE(pc.Replace("PC.INI", "C = hd0.disk@63\n",
                         "C = hd0.disk@63\nD = hd0.disk@63\nE = hd0.disk@63\nF = hd0.disk@63\n"));
  for (const char* drive : {"D", "E", "F"}) {
    ASSERT_EQ(::mkdir(pc.HostPath(drive).c_str(), 0755), 0) << drive;
  }
  TerminalRun run = pc.Checker();
  const std::string prompt = "Press ANY key to rebuild the Fingerprint files";
  // Nothing is sent during the first rebuild's pause: the key would stay
  // waiting and answer the second warning unseen. Later pauses are cut short.
  run.keys = {{prompt, 0, " ", 0},
              {"Making Image Of The BOOT Sector", 0, "", 0},
              {prompt, 0, " ", 0},
              {"Initialising Fingerprint Files", 0, " ", 100}};
  const TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  SCOPED_TRACE(result.Describe());
  ASSERT_EQ(result.stepScreens.size(), 4u);

  ExpectMissingWarning(result.stepScreens[0]);
  ExpectRebuildMessage(result.stepScreens[1], "Making Image Of The BOOT Sector");
  ExpectMissingWarning(result.stepScreens[2]);
  ExpectRebuildMessage(result.stepScreens[3], "Initialising Fingerprint Files");
  // Three beeps per warning, and none from the checks that pass.
  EXPECT_EQ(result.bells, 6);

  ExpectFingerprints(pc);
  for (const char* other : {"DBOOT.CHK", "EBOOT.CHK", "FBOOT.CHK"}) {
    EXPECT_TRUE(pc.Exists(std::string("C/GUARD/") + other)) << other;
  }
  // The run went on to pass every check.
  ExpectBanner(result.screen, "AFTER EXPOSURE");
  ExpectCentred(result.screen, 12, "ALL APPEARS TO BE OK \xFB", Attribute(15, 2));
  EXPECT_EQ(result.screen.Cursor(), (ScreenPosition{14, 1}));
}

// A PC fingerprinted before the whole images existed: the guard warns for
// each missing piece in turn and makes it from what is there now, while the
// heads, slots and sectors recorded then stay as they were to be compared.
TEST(EarlierFingerprints, GainTheWholeImagesAfterAWarningForEach) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const TerminalResult created = pc.Create();
  ASSERT_EQ(created.exitStatus, 0) << created.Describe();
  const char* kEarlier[] = {"CBOOT.CHK",    "PART.CHK",     "COMMAND.CHK",
                            "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK"};
  std::vector<struct stat> recorded;
  for (const char* name : kEarlier) {
    struct stat status {};
    ASSERT_EQ(::stat(pc.HostPath(std::string("C/GUARD/") + name).c_str(), &status), 0) << name;
    recorded.push_back(status);
  }
  for (const char* image : {"COMMAND.CPY", "BAITWARD.CPY", "FILECHK3.CHK", "FILEIMG1.CHK",
                            "FILEIMG2.CHK", "FILEIMG3.CHK", "FILEIMG4.CHK", "FILEIMG5.CHK"}) {
    pc.Remove(std::string("C/GUARD/") + image);
  }

  TerminalRun run = pc.Checker();
  const std::string prompt = "Press ANY key to rebuild the Fingerprint files";
  run.keys = {{prompt, 0, " ", 0}, {"Making Image Of COMMAND.COM", 0, "", 0},
              {prompt, 0, " ", 0}, {"Making Image Of BAITWARD.EXE", 0, "", 0},
              {prompt, 0, " ", 0}, {"Making Image Of The BAIT Files", 0, " ", 100}};
  const TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  SCOPED_TRACE(result.Describe());
  ASSERT_EQ(result.stepScreens.size(), 6u);
  for (std::size_t warning = 0; warning < 3; ++warning) {
    ExpectMissingWarning(result.stepScreens[2 * warning]);
  }
  ExpectRebuildMessage(result.stepScreens[1], "Making Image Of COMMAND.COM");
  ExpectRebuildMessage(result.stepScreens[3], "Making Image Of BAITWARD.EXE");
  ExpectRebuildMessage(result.stepScreens[5], "Making Image Of The BAIT Files");
  EXPECT_EQ(result.bells, 9);

  ExpectWholeImages(pc);
  for (std::size_t file = 0; file < recorded.size(); ++file) {
    struct stat status {};
    ASSERT_EQ(::stat(pc.HostPath(std::string("C/GUARD/") + kEarlier[file]).c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, recorded[file].st_mtim.tv_sec) << kEarlier[file];
    EXPECT_EQ(status.st_mtim.tv_nsec, recorded[file].st_mtim.tv_nsec) << kEarlier[file];
  }
  ExpectBanner(result.screen, "AFTER EXPOSURE");
  ExpectCentred(result.screen, 12, "ALL APPEARS TO BE OK \xFB", Attribute(15, 2));
}

}  // namespace
}  // namespace e2e
