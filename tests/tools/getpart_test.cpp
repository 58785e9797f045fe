#include <gtest/gtest.h>
#include <sys/stat.h>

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
constexpr const char* kUnreadable = "hard disk 80h cannot be read; PART.SEC not written";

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

// What PART.SEC holds after the run.
enum class Capture { kNone, kEmpty, kMasterBootRecord };

struct DiskCase {
  const char* name;
  std::string_view pcIni;
  std::optional<bool> signature;  // none: no image file at all
  int exitStatus;
  const char* message;
  Capture capture;
};

std::ostream& operator<<(std::ostream& out, const DiskCase& c) {
  return out << c.name;
}

class GetPart : public ::testing::TestWithParam<DiskCase> {};

// PART.SEC is left only when it says something true, and a capture an
// earlier run left never stands for this one: it is there in every row.
TEST_P(GetPart, CopiesOnlyAValidMasterBootRecord) {
  const DiskCase& c = GetParam();
  testsupport::TempPc pc(c.pcIni);
  if (c.signature) {
    pc.WriteHostFile("hd.img", DiskImage(*c.signature));
  }
  pc.WriteHostFile("C/PART.SEC", "earlier capture");

  const tooltest::ToolRun run = tooltest::RunTool(GETPART_PROGRAM, pc.Root(), pc.HostPath("C"), "");

  EXPECT_EQ(run.exitStatus, c.exitStatus);
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  ASSERT_EQ(pc.HostFileExists("C/PART.SEC"), c.capture != Capture::kNone);
  if (c.capture != Capture::kNone) {
    EXPECT_EQ(pc.ReadHostFile("C/PART.SEC"),
              c.capture == Capture::kEmpty ? "" : DiskImage(true).substr(0, 512));
  }
}

constexpr DiskCase kDisks[] = {
    {.name = "MasterBootRecord",
     .pcIni = kPcWithDisk,
     .signature = true,
     .exitStatus = 0,
     .message = "written to PART.SEC",
     .capture = Capture::kMasterBootRecord},
    {.name = "NoSignature",
     .pcIni = kPcWithDisk,
     .signature = false,
     .exitStatus = 2,
     .message = "no 55AAh signature; PART.SEC not written",
     .capture = Capture::kNone},
    // The BIOS has no disk 80h: an empty PART.SEC says so.
    {.name = "NoDisk80",
     .pcIni = kPcWithoutDisk,
     .signature = std::nullopt,
     .exitStatus = 0,
     .message = "the BIOS reports no hard disk 80h; PART.SEC written empty",
     .capture = Capture::kEmpty},
    // A disk that is there but cannot be read is no PC without a disk.
    {.name = "Disk80ImageMissing",
     .pcIni = kPcWithDisk,
     .signature = std::nullopt,
     .exitStatus = 1,
     .message = kUnreadable,
     .capture = Capture::kNone},
};

INSTANTIATE_TEST_SUITE_P(Disks, GetPart, ::testing::ValuesIn(kDisks), testsupport::CaseName());

// An earlier capture that cannot be removed could pass for this run's: the
// tool ends without reading, and says so.
TEST(GetPartFailure, AnEarlierCaptureThatCannotBeRemovedEndsTheRun) {
  testsupport::TempPc pc(kPcWithDisk);
  pc.WriteHostFile("hd.img", DiskImage(true));
  pc.WriteHostFile("C/PART.SEC", "earlier capture");
  // No write permission: DOS's read-only attribute, which a delete refuses.
  ASSERT_EQ(::chmod(pc.HostPath("C/PART.SEC").c_str(), 0444), 0);

  const tooltest::ToolRun run = tooltest::RunTool(GETPART_PROGRAM, pc.Root(), pc.HostPath("C"), "");

  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_NE(run.output.find("cannot remove the earlier PART.SEC"), std::string::npos) << run.output;
  EXPECT_EQ(pc.ReadHostFile("C/PART.SEC"), "earlier capture");
}

}  // namespace
