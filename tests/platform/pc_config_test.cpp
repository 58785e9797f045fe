#include "platform/posix/pc_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "program_test_support.h"
#include "support/temp_pc.h"

namespace {

using platform::posix::PcConfigResult;
using platform::posix::ReadPcConfig;

TEST(ReadPcConfig, ReadsEverySection) {
  testsupport::TempPc pc(
      "; a test PC\n"
      "[drives]\n"
      "C = C\n"
      "d = /srv/data   ; absolute\n"
      "[sectors]\n"
      "C = hd0.disk@63\n"
      "D = /dev/sdz\n"
      "[disks]\n"
      "80 = hd0.disk\n"
      "8a = /dev/sdz\n"
      "[bios]\n"
      "memory = 512\n"
      "[environment]\n"
      "COMSPEC = C:\\DOS\\COMMAND.COM\n"
      "PATH = C:\\DOS;C:\\TOOLS\n"
      "comspec = lower case is another name\n"
      "COMSPEC = C:\\NEW\\COMMAND.COM\n");
  PcConfigResult read = ReadPcConfig(pc.Root());
  ASSERT_EQ(read.error, "");
  const platform::posix::PcConfig& config = read.config;
  EXPECT_EQ(config.root, pc.Root());
  EXPECT_EQ(config.driveFolders[2], pc.HostPath("C"));
  EXPECT_EQ(config.driveFolders[3], "/srv/data");
  EXPECT_FALSE(config.driveFolders[4]);
  ASSERT_TRUE(config.driveSectors[2]);
  EXPECT_EQ(config.driveSectors[2]->hostPath, pc.HostPath("hd0.disk"));
  EXPECT_EQ(config.driveSectors[2]->firstSector, 63u);
  EXPECT_EQ(config.driveSectors[3]->hostPath, "/dev/sdz");
  EXPECT_EQ(config.driveSectors[3]->firstSector, 0u);
  ASSERT_EQ(config.disks.size(), 2u);
  EXPECT_EQ(config.disks[0].first, 0x80);
  EXPECT_EQ(config.disks[0].second.hostPath, pc.HostPath("hd0.disk"));
  EXPECT_EQ(config.disks[1].first, 0x8A);
  EXPECT_EQ(config.memoryKb, 512);
  using Entry = std::pair<std::string, std::string>;
  EXPECT_EQ(config.environment, (std::vector<Entry>{{"COMSPEC", "C:\\NEW\\COMMAND.COM"},
                                                    {"PATH", "C:\\DOS;C:\\TOOLS"},
                                                    {"comspec", "lower case is another name"}}));
}

TEST(ReadPcConfig, NamesWhatIsWrong) {
  struct Case {
    std::string_view ini;
    std::string_view complaint;
  };
  constexpr Case kCases[] = {
      {"[drives]\nCC = C\n", "bad drive"},
      {"[drives]\n1 = C\n", "bad drive"},
      {"[sectors]\nC = @5\n", "bad sector source"},
      {"[disks]\n7F = hd0.disk\n", "bad disk"},
      {"[disks]\nhd = hd0.disk\n", "bad disk"},
      {"[bios]\nmemory = 640K\n", "bad memory size"},
      {"[bios]\nmemory = 70000\n", "bad memory size"},
      {"[drives]\nthis line has no equals sign\n", "bad line 2"},
      // A typo is refused with its line, not passed over.
      {"[drives]\nC = C\n[drvies]\nD = D\n", "PC.INI: line 3: unknown section [drvies]"},
      {"[drives]\nC = C\n\n  [sector] ; typo\n", "PC.INI: line 4: unknown section [sector]"},
      {"[drives]\nC = C\n[ bios ]\nmemory = 512\n", "PC.INI: line 3: unknown section [ bios ]"},
      {"[bios]\nmemory = 512\nmemroy = 640\n",
       "PC.INI: line 3: unknown key in [bios]: memroy = 640"},
      {"COMSPEC = C:\\COMMAND.COM\n[drives]\nC = C\n",
       "PC.INI: line 1: entry outside any section: COMSPEC = C:\\COMMAND.COM"},
      {"[drives]\nC = C\n[disks]\n80 = hd0.disk\n7F = hd1.disk\n",
       "PC.INI: line 5: bad disk in [disks]: 7F = hd1.disk"},
      // The first fault is the one named.
      {"[bios]\nmemory = 1M\n[drvies]\n", "PC.INI: line 2: bad memory size"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ini);
    testsupport::TempPc pc;
    pc.WriteHostFile("PC.INI", c.ini);
    PcConfigResult read = ReadPcConfig(pc.Root());
    EXPECT_NE(read.error.find(c.complaint), std::string::npos) << read.error;
  }
}

// Every section, in any case, is known: none of them is a typo.
TEST(ReadPcConfig, KnowsEverySectionInAnyCase) {
  testsupport::TempPc pc(
      "\xEF\xBB\xBF[DRIVES]\nC = C\n[Sectors]\nC = hd0.disk\n[DISKS]\n80 = hd0.disk\n"
      "[Bios]\nMEMORY = 512\n[ENVIRONMENT]\nPATH = C:\\DOS\n");
  PcConfigResult read = ReadPcConfig(pc.Root());
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.config.memoryKb, 512);
  EXPECT_EQ(read.config.disks.size(), 1u);
}

TEST(ReadPcConfig, AMissingPcIniIsAnError) {
  PcConfigResult read = ReadPcConfig("/nonexistent-pc-folder");
  EXPECT_EQ(read.error, "cannot open /nonexistent-pc-folder/PC.INI");
}

// Comment lines filling size bytes exactly, each with its line end.
std::string CommentLines(std::size_t size) {
  std::string text;
  while (text.size() + 100 <= size) {
    text += "; " + std::string(96, 'x') + "\r\n";
  }
  text += ";" + std::string(size - text.size() - 2, 'y') + "\n";
  return text;
}

TEST(ParsePcConfig, RefusesWhatInihCannotReadWhole) {
  const std::string longest(platform::posix::kPcIniMaximumLineLength - 4, 'L');
  struct Case {
    std::string name;
    std::string ini;
    std::string complaint;  // "" when the text is read
  };
  const Case kCases[] = {
      {"largest text", CommentLines(platform::posix::kPcIniMaximumSize), ""},
      {"one byte more", CommentLines(platform::posix::kPcIniMaximumSize + 1),
       "/pc/PC.INI: longer than 65536 bytes"},
      {"longest line", "[drives]\r\nC = " + longest + "\r\n", ""},
      {"longest line without its end", "[drives]\nC = " + longest, ""},
      {"one byte longer", "[drives]\nC = " + longest + "L\r\n",
       "/pc/PC.INI: line 2 longer than 197 bytes"},
      {"long line with no end", "[drives]\nC = C\n" + std::string(40000, 'D'),
       "/pc/PC.INI: line 3 longer than 197 bytes"},
      {"NUL byte", std::string("[drives]\nC = C\nD = D\0E\n", 23),
       "/pc/PC.INI: NUL byte in line 3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PcConfigResult parsed = platform::posix::ParsePcConfig("/pc/", c.ini);
    EXPECT_EQ(parsed.error, c.complaint);
  }
  // A line as long as inih reads is taken whole, not split into two.
  PcConfigResult parsed = platform::posix::ParsePcConfig("/pc", "[drives]\nC = " + longest + "\n");
  EXPECT_EQ(parsed.config.driveFolders[2], "/pc/" + longest);
}

TEST(ReadPcConfig, EndsAtTheSizeLimitWhateverThePcIniIs) {
  // Four gigabytes of holes, read no further than the limit.
  testsupport::TempPc huge;
  ASSERT_EQ(truncate(huge.HostPath("PC.INI").c_str(), 4LL << 30), 0);
  EXPECT_EQ(ReadPcConfig(huge.Root()).error, huge.HostPath("PC.INI") + ": longer than 65536 bytes");
}

// A PC.INI that is no regular file, each made in place of PC.INI by its
// row's maker; a FIFO nobody writes would hold the start up for good.
struct IrregularCase {
  const char* name;
  int (*make)(const char* path);
};

const IrregularCase kIrregularCases[] = {
    {"fifo", [](const char* path) { return mkfifo(path, 0644); }},
    {"endless device", [](const char* path) { return symlink("/dev/zero", path); }},
    {"folder", [](const char* path) { return mkdir(path, 0755); }},
};

TEST(ReadPcConfig, RefusesAPcIniThatIsNoRegularFile) {
  for (const IrregularCase& c : kIrregularCases) {
    SCOPED_TRACE(c.name);
    testsupport::TempPc pc;
    ASSERT_EQ(unlink(pc.HostPath("PC.INI").c_str()), 0);
    ASSERT_EQ(c.make(pc.HostPath("PC.INI").c_str()), 0);
    EXPECT_EQ(ReadPcConfig(pc.Root()).error, pc.HostPath("PC.INI") + ": not a regular file");
  }
}

TEST(ReadPcConfig, AProgramOnAFifoPcIniStopsWithTheReason) {
  testsupport::TempPc pc;
  ASSERT_EQ(unlink(pc.HostPath("PC.INI").c_str()), 0);
  ASSERT_EQ(mkfifo(pc.HostPath("PC.INI").c_str(), 0644), 0);
  const platformtest::Finished run =
      platformtest::RunProgram(PLATFORM_PROBE_PATH, {}, pc.HostPath("C"), pc.Root());
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.errors.find(": the PC in DOSPC cannot be used: " + pc.HostPath("PC.INI") +
                            ": not a regular file\n"),
            std::string::npos)
      << run.errors;
}

TEST(DefaultPcConfig, IsTheMachineItself) {
  platform::posix::PcConfig config = platform::posix::DefaultPcConfig("/opt/bw/bin/baitward");
  EXPECT_EQ(config.root, "");
  EXPECT_EQ(config.driveFolders[2], "/");
  for (int drive = 0; drive < platform::posix::kDriveCount; ++drive) {
    EXPECT_EQ(config.driveFolders[drive].has_value(), drive == 2) << drive;
    EXPECT_FALSE(config.driveSectors[drive]) << drive;
  }
  EXPECT_TRUE(config.disks.empty());
  EXPECT_EQ(config.memoryKb, 640);
  using Entry = std::pair<std::string, std::string>;
  EXPECT_EQ(config.environment, (std::vector<Entry>{{"COMSPEC", "C:\\opt\\bw\\bin\\command"}}));
}

}  // namespace
