// GETBAITS on the POSIX host, run for real over a PC folder: the baits read
// through raw system calls beneath the drive's folder, entries made as a
// directory search shows the files, and bytes a preloaded library cannot hide.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "support/case_name.h"
#include "support/temp_pc.h"
#include "tool_process.h"

namespace {

constexpr std::string_view kPc = "[drives]\nC = C\n[bios]\nmemory = 640\n";
const char* const kBaitNames[] = {"BAIT1.COM", "BAIT2.COM", "BAIT3.COM", "BAIT4.COM", "BAIT5.EXE"};

// 2001-02-03 04:05:06 UTC, and its DOS words.
constexpr std::time_t kStamp = 981173106;
constexpr std::uint16_t kStampDate = (21 << 9) | (2 << 5) | 3;
constexpr std::uint16_t kStampTime = (4 << 11) | (5 << 5) | 3;

std::string BaitBytes(int bait) {
  return std::string(static_cast<std::size_t>(300 * bait + 7), static_cast<char>('a' + bait));
}

// The list of the baits' paths the checker leaves, each bait in directory,
// bait 3 by its own path where one is given.
std::string BaitList(std::string_view directory, std::string_view bait3 = {}) {
  std::string list;
  for (int bait = 1; bait <= 5; ++bait) {
    list += bait == 3 && !bait3.empty() ? std::string(bait3)
                                        : std::string(directory) + "\\" + kBaitNames[bait - 1];
    list += "\r\n";
  }
  return list;
}

// C:\GUARD with DISKLIST.SEC and the five baits, each dated kStamp.
void MakeHome(const testsupport::TempPc& pc) {
  for (int bait = 1; bait <= 5; ++bait) {
    const std::string name = kBaitNames[bait - 1];
    pc.WriteHostFile("C/GUARD/" + name, BaitBytes(bait));
    const timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, pc.HostPath("C/GUARD/" + name).c_str(), times, 0), 0);
  }
  pc.WriteHostFile("C/GUARD/DISKLIST.SEC", BaitList("C:\\GUARD"));
}

std::uint32_t Field(std::string_view entry, std::size_t at, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes; i-- > 0;) {
    value = value << 8 | static_cast<std::uint8_t>(entry[at + i]);
  }
  return value;
}

// What a row expects of bait 3, the one it changes.
enum class Bait3 { kAsWritten, kReadOnly, kZeroEntry };

struct DirectCase {
  const char* name;
  void (*change)(const testsupport::TempPc& pc);
  int exitStatus;
  Bait3 bait3;  // with status 0
};

std::ostream& operator<<(std::ostream& out, const DirectCase& c) {
  return out << c.name;
}

const DirectCase kDirectCases[] = {
    {"AllBaitsThere", [](const testsupport::TempPc&) {}, 0, Bait3::kAsWritten},
    {"ReadOnlyBait",
     [](const testsupport::TempPc& pc) { chmod(pc.HostPath("C/GUARD/BAIT3.COM").c_str(), 0444); },
     0, Bait3::kReadOnly},
    {"NameInOtherCase",
     [](const testsupport::TempPc& pc) {
       rename(pc.HostPath("C/GUARD/BAIT3.COM").c_str(), pc.HostPath("C/GUARD/bait3.com").c_str());
     },
     0, Bait3::kAsWritten},
    {"MissingBait",
     [](const testsupport::TempPc& pc) { unlink(pc.HostPath("C/GUARD/BAIT3.COM").c_str()); }, 0,
     Bait3::kZeroEntry},
    {"BaitIsALink",
     [](const testsupport::TempPc& pc) {
       rename(pc.HostPath("C/GUARD/BAIT3.COM").c_str(), pc.HostPath("C/GUARD/REAL.COM").c_str());
       symlink("REAL.COM", pc.HostPath("C/GUARD/BAIT3.COM").c_str());
     },
     0, Bait3::kZeroEntry},
    {"BaitIsAFolder",
     [](const testsupport::TempPc& pc) {
       unlink(pc.HostPath("C/GUARD/BAIT3.COM").c_str());
       mkdir(pc.HostPath("C/GUARD/BAIT3.COM").c_str(), 0755);
     },
     0, Bait3::kZeroEntry},
    {"HomeDirectoryMissing",
     [](const testsupport::TempPc& pc) {
       pc.WriteHostFile("C/GUARD/DISKLIST.SEC", BaitList("C:\\AWAY"));
     },
     3, Bait3::kZeroEntry},
    {"HomeDirectoryThroughALink",
     [](const testsupport::TempPc& pc) {
       rename(pc.HostPath("C/GUARD").c_str(), pc.HostPath("C/REAL").c_str());
       mkdir(pc.HostPath("C/GUARD").c_str(), 0755);
       pc.WriteHostFile("C/GUARD/DISKLIST.SEC", BaitList("C:\\LINK"));
       symlink("REAL", pc.HostPath("C/LINK").c_str());
     },
     3, Bait3::kZeroEntry},
    {"BaitThroughItsParent",
     [](const testsupport::TempPc& pc) {
       pc.WriteHostFile("C/GUARD/DISKLIST.SEC",
                        BaitList("C:\\GUARD", "C:\\GUARD\\..\\GUARD\\BAIT3.COM"));
     },
     0, Bait3::kAsWritten},
    {"BaitPastDotsAndAboveTheRoot",
     [](const testsupport::TempPc& pc) {
       pc.WriteHostFile("C/GUARD/DISKLIST.SEC",
                        BaitList("C:\\GUARD", "C:\\..\\GUARD\\.\\.\\BAIT3.COM"));
     },
     0, Bait3::kAsWritten},
    {"BaitInAnotherDirectory",
     [](const testsupport::TempPc& pc) {
       mkdir(pc.HostPath("C/OTHER").c_str(), 0755);
       rename(pc.HostPath("C/GUARD/BAIT3.COM").c_str(), pc.HostPath("C/OTHER/BAIT3.COM").c_str());
       pc.WriteHostFile("C/GUARD/DISKLIST.SEC",
                        BaitList("C:\\GUARD", "C:\\GUARD\\..\\OTHER\\BAIT3.COM"));
     },
     0, Bait3::kAsWritten},
    // A folder's host names: lower case, longer than 8.3, as a scratch
    // folder's; the FAT walk would find none of them, the host finds them all.
    {"BaitUnderAHostsLongName",
     [](const testsupport::TempPc& pc) {
       mkdir(pc.HostPath("C/tmp").c_str(), 0755);
       mkdir(pc.HostPath("C/tmp/baitward-install-AbC123").c_str(), 0755);
       rename(pc.HostPath("C/GUARD/BAIT3.COM").c_str(),
              pc.HostPath("C/tmp/baitward-install-AbC123/BAIT3.COM").c_str());
       pc.WriteHostFile("C/GUARD/DISKLIST.SEC",
                        BaitList("C:\\GUARD", "C:\\tmp\\baitward-install-AbC123\\BAIT3.COM"));
     },
     0, Bait3::kAsWritten},
    {"NoList",
     [](const testsupport::TempPc& pc) { unlink(pc.HostPath("C/GUARD/DISKLIST.SEC").c_str()); }, 5,
     Bait3::kZeroEntry},
};

class GetBaitsDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(GetBaitsDirect, CapturesWhatTheFolderHolds) {
  const DirectCase& c = GetParam();
  testsupport::TempPc pc(kPc);
  MakeHome(pc);
  pc.WriteHostFile("C/GUARD/DISKENT.SEC", "earlier");
  pc.WriteHostFile("C/GUARD/DISKIMG3.SEC", "earlier");
  c.change(pc);

  const tooltest::ToolRun run =
      tooltest::RunTool(GETBAITS_PROGRAM, pc.Root(), pc.HostPath("C/GUARD"), "");

  ASSERT_EQ(run.exitStatus, c.exitStatus) << run.output;
  if (c.exitStatus != 0) {
    EXPECT_FALSE(pc.HostFileExists("C/GUARD/DISKENT.SEC"));
    EXPECT_FALSE(pc.HostFileExists("C/GUARD/DISKIMG3.SEC"));
    return;
  }
  const std::string entries = pc.ReadHostFile("C/GUARD/DISKENT.SEC");
  ASSERT_EQ(entries.size(), 160u);
  for (int bait = 1; bait <= 5; ++bait) {
    SCOPED_TRACE(kBaitNames[bait - 1]);
    const std::string_view entry = std::string_view(entries).substr((bait - 1) * 32, 32);
    const std::string image = "C/GUARD/DISKIMG" + std::to_string(bait) + ".SEC";
    if (bait == 3 && c.bait3 == Bait3::kZeroEntry) {
      EXPECT_EQ(entry, std::string(32, '\0'));
      EXPECT_FALSE(pc.HostFileExists(image));
      continue;
    }
    std::string name = kBaitNames[bait - 1];
    name.replace(name.find('.'), 1, 8 - name.find('.'), ' ');
    EXPECT_EQ(entry.substr(0, 11), name);
    EXPECT_EQ(static_cast<std::uint8_t>(entry[11]),
              bait == 3 && c.bait3 == Bait3::kReadOnly ? 0x21 : 0x20);
    EXPECT_EQ(Field(entry, 22, 2), kStampTime);
    EXPECT_EQ(Field(entry, 24, 2), kStampDate);
    EXPECT_EQ(Field(entry, 26, 2), 0u);
    EXPECT_EQ(Field(entry, 28, 4), BaitBytes(bait).size());
    EXPECT_EQ(pc.ReadHostFile(image), BaitBytes(bait));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GetBaitsDirect, ::testing::ValuesIn(kDirectCases),
                         testsupport::CaseName());

// A library preloaded into the tool, which hooks the C library's opens,
// reads and syscall() to show a clean copy and '#' bytes, changes nothing of
// what the tool captures. The same library does hide the bytes from a
// program that reads through the C library, or the row would prove nothing.
TEST(GetBaitsDirectHidden, PreloadedHooksHideNothing) {
  testsupport::TempPc pc(kPc);
  MakeHome(pc);
  pc.WriteHostFile("C/GUARD/CLEAN1", "clean copy");
  ASSERT_EQ(setenv("LD_PRELOAD", HIDE_BAIT_READS_LIBRARY, 1), 0);
  const tooltest::ToolRun run =
      tooltest::RunTool(GETBAITS_PROGRAM, pc.Root(), pc.HostPath("C/GUARD"), "");
  const std::string hidden = pc.HostPath("hidden");
  // cat opens BAIT1.COM, and dd reads BAIT2.COM, through the C library.
  const int shown = std::system(
      ("cat " + pc.HostPath("C/GUARD/BAIT1.COM") + " >" + hidden +
       " && dd status=none bs=512 if=" + pc.HostPath("C/GUARD/BAIT2.COM") + " >>" + hidden)
          .c_str());
  unsetenv("LD_PRELOAD");

  ASSERT_EQ(shown, 0);
  EXPECT_EQ(pc.ReadHostFile("hidden"), "clean copy" + std::string(BaitBytes(2).size(), '#'));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  for (int bait = 1; bait <= 5; ++bait) {
    SCOPED_TRACE(bait);
    EXPECT_EQ(pc.ReadHostFile("C/GUARD/DISKIMG" + std::to_string(bait) + ".SEC"), BaitBytes(bait));
    EXPECT_EQ(Field(pc.ReadHostFile("C/GUARD/DISKENT.SEC"), (bait - 1) * 32 + 28, 4),
              BaitBytes(bait).size());
  }
}

}  // namespace
