#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/case_name.h"
#include "support/temp_pc.h"
#include "tool_process.h"

namespace {

constexpr std::string_view kPcWithDisk =
    "[drives]\nC = C\n[disks]\n80 = hd.img\n[bios]\nmemory = 640\n";
constexpr std::string_view kPcWithoutDisk = "[drives]\nC = C\n[bios]\nmemory = 640\n";
constexpr const char* kUnreadable =
    "hard disk 80h is missing or cannot be read; PART.SEC not written";

// Two sectors: a master boot record with a partition entry (and the
// signature unless told otherwise), then a sector that must not be copied.
std::string DiskImage(bool signature) {
  std::string disk(1024, '\0');
  for (std::size_t i = 0; i < 446; ++i) {
    disk[i] = static_cast<char>(i * 5 + 3);
  }
  const std::string entry("\x80\x01\x01\x00\x04\x0f\x3f\x13\x3f\x00\x00\x00\x81\x4e\x00\x00", 16);
  disk.replace(446, entry.size(), entry);
  if (signature) {
    disk[510] = '\x55';
    disk[511] = '\xAA';
  }
  for (std::size_t i = 512; i < disk.size(); ++i) {
    disk[i] = '\xE5';
  }
  return disk;
}

struct DiskCase {
  const char* name;
  std::string_view pcIni;
  std::optional<bool> signature;  // none: no image file at all
  int exitStatus;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const DiskCase& c) {
  return out << c.name;
}

class GetPart : public ::testing::TestWithParam<DiskCase> {};

TEST_P(GetPart, CopiesOnlyAValidMasterBootRecord) {
  const DiskCase& c = GetParam();
  testsupport::TempPc pc(c.pcIni);
  if (c.signature) {
    pc.WriteHostFile("hd.img", DiskImage(*c.signature));
  }

  const tooltest::ToolRun run = tooltest::RunTool(GETPART_PROGRAM, pc.Root(), pc.HostPath("C"), "");

  EXPECT_EQ(run.exitStatus, c.exitStatus);
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  if (c.exitStatus == 0) {
    ASSERT_TRUE(pc.HostFileExists("C/PART.SEC"));
    EXPECT_EQ(pc.ReadHostFile("C/PART.SEC"), DiskImage(true).substr(0, 512));
  } else {
    EXPECT_FALSE(pc.HostFileExists("C/PART.SEC"));
  }
}

constexpr DiskCase kDisks[] = {
    {.name = "MasterBootRecord",
     .pcIni = kPcWithDisk,
     .signature = true,
     .exitStatus = 0,
     .message = "written to PART.SEC"},
    {.name = "NoSignature",
     .pcIni = kPcWithDisk,
     .signature = false,
     .exitStatus = 2,
     .message = "no 55AAh signature; PART.SEC not written"},
    {.name = "NoDisk80",
     .pcIni = kPcWithoutDisk,
     .signature = std::nullopt,
     .exitStatus = 1,
     .message = kUnreadable},
    {.name = "Disk80ImageMissing",
     .pcIni = kPcWithDisk,
     .signature = std::nullopt,
     .exitStatus = 1,
     .message = kUnreadable},
};

INSTANTIATE_TEST_SUITE_P(Disks, GetPart, ::testing::ValuesIn(kDisks), testsupport::CaseName());

TEST(GetPartFailure, LeavesAnEarlierCaptureAsItWas) {
  testsupport::TempPc pc(kPcWithoutDisk);
  pc.WriteHostFile("C/PART.SEC", "earlier capture");

  const tooltest::ToolRun run = tooltest::RunTool(GETPART_PROGRAM, pc.Root(), pc.HostPath("C"), "");

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(pc.ReadHostFile("C/PART.SEC"), "earlier capture");
}

}  // namespace
