// Runs on a demo PC whose sources are broken in one way each: whatever the
// checker could not look at never ends in "OK" or status 0. Each case checks
// the exit status, what the screen shows, and that nothing outside the PC
// folder changed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_pc.h"
#include "support/case_name.h"

namespace e2e {
namespace {

constexpr std::size_t kVolumeStart = 63 * 512;
const std::string kSettings = "C/GUARD/FILELIST.INI";
const std::string kHitAnyKey = "Hit any key to return to system";

struct BrokenCase {
  std::string name;
  // Alters the demo PC before "/CREATE" (may be empty) and after it.
  void (*beforeCreate)(const DemoPc&) = nullptr;
  void (*alter)(const DemoPc&) = nullptr;
  int createStatus = 0;
  std::string createShown = "";  // text the last screen of "/CREATE" holds, if any
  int exitStatus;
  std::string shown;  // text the last screen of the normal run holds
  // What the PC must hold after the normal run (may be empty).
  void (*after)(const DemoPc&) = nullptr;
  // The checker's program, relative to the PC folder.
  std::string program = "C/GUARD/BAITWARD.EXE";
  // Standard input of the normal run; empty: the terminal.
  std::string standardInput = "";
  // Whether a key is pressed when the normal run asks for one to rebuild
  // missing fingerprints.
  bool rebuild = false;
};

std::ostream& operator<<(std::ostream& out, const BrokenCase& c) {
  return out << c.name;
}

void SetDriveCode(const DemoPc& pc, const std::string& code) {
  ASSERT_TRUE(pc.Replace(kSettings, "\r\n1\r\n", "\r\n" + code + "\r\n"));
}

// A file next to the PC folder, and every name there, to show that nothing
// outside the PC was touched.
struct Outside {
  explicit Outside(const DemoPc& pc)
      : folder(std::filesystem::path(pc.Root()).parent_path()), sentinel(folder / "OUTSIDE.TXT") {
    std::filesystem::create_directories(folder);
    FILE* file = std::fopen(sentinel.c_str(), "wb");
    std::fputs("outside the PC", file);
    std::fclose(file);
    names = Names();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      found.push_back(entry.path().filename());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string Sentinel() const {
    std::string bytes(64, '\0');
    FILE* file = std::fopen(sentinel.c_str(), "rb");
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
  }

  std::filesystem::path folder;
  std::filesystem::path sentinel;
  std::vector<std::string> names;
};

TerminalResult RunChecker(const DemoPc& pc, const BrokenCase& c, std::string_view argument) {
  TerminalRun run = pc.Checker(argument);
  run.argv[0] = pc.HostPath(c.program);
  if (argument.empty()) {
    run.standardInputFile = c.standardInput;
  }
  // The report waits for a key when it was started on the console.
  run.keys = {{kHitAnyKey, 0, " ", 200}};
  if (argument.empty() && c.rebuild) {
    run.keys.insert(run.keys.begin(), {"Press ANY key to rebuild", 0, " ", 0});
  }
  return RunInTerminal(run);
}

class BrokenSource : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSource, NeverEndsAllClear) {
  const BrokenCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const Outside outside(pc);
  if (c.beforeCreate != nullptr) {
    c.beforeCreate(pc);
  }
  const TerminalResult create = RunChecker(pc, c, "/CREATE");
  ASSERT_EQ(create.exitStatus, c.createStatus) << create.Describe();
  EXPECT_TRUE(create.screen.Shows(c.createShown)) << create.Describe();
  if (c.createStatus != 0) {
    EXPECT_FALSE(create.screen.Shows("Created Fingerprint Files")) << create.Describe();
  }
  if (c.alter != nullptr) {
    c.alter(pc);
  }

  const TerminalResult result = RunChecker(pc, c, "");

  ASSERT_EQ(result.exitStatus, c.exitStatus) << result.Describe();
  EXPECT_TRUE(result.screen.Shows(c.shown)) << result.Describe();
  EXPECT_FALSE(result.screen.Shows("ALL APPEARS TO BE OK")) << result.Describe();
  EXPECT_EQ(outside.Names(), outside.names);
  EXPECT_EQ(outside.Sentinel(), "outside the PC");
  if (c.after != nullptr) {
    c.after(pc);
  }
}

// The demo PC's shell, under another name, as the command processor, so
// that C:\DOS\COMMAND.COM can be a file of no bytes.
void EmptyCommandProcessor(const DemoPc& pc) {
  pc.Write("C/DOS/SHELL.COM", pc.Read("C/DOS/COMMAND.COM"));
  ASSERT_EQ(::chmod(pc.HostPath("C/DOS/SHELL.COM").c_str(), 0755), 0);
  ASSERT_TRUE(
      pc.Replace("PC.INI", "COMSPEC = C:\\DOS\\COMMAND.COM", "COMSPEC = C:\\DOS\\SHELL.COM"));
  pc.Write("C/DOS/COMMAND.COM", "");
}

// A bait grown by 65,536 bytes: through a 16-bit length it would read as
// the bait it was, head, tail and size.
void GrowBaitBy65536(const DemoPc& pc) {
  pc.Write("C/GUARD/BAIT1.COM", pc.Read("C/GUARD/BAIT1.COM") + std::string(65536, '\0'));
}

// A bait the command processor cannot start: its bytes are as they were.
void BaitNotExecutable(const DemoPc& pc) {
  ASSERT_EQ(::chmod(pc.HostPath("C/GUARD/BAIT3.COM").c_str(), 0644), 0);
}

// The command processor behind a script of the same name that gives it only
// eight descriptors for a bait program's line (not GETBAITS's): it starts,
// but the shell that would run the bait script cannot move the script to a
// descriptor of its own ("Invalid argument") and ends 2. Put in place before "/CREATE", so that
// the command processor's head matches its fingerprint.
void FewDescriptorsForTheBaits(const DemoPc& pc) {
  pc.Rename("C/DOS/COMMAND.COM", "C/DOS/REALCMD.BIN");
  pc.Write("C/DOS/COMMAND.COM",
           "#!/bin/sh\n"
           "case \"$*\" in *BAIT[0-9]*) ulimit -n 8 ;; esac\n"
           "exec '" +
               pc.HostPath("C/DOS/REALCMD.BIN") + "' \"$@\"\n");
  ASSERT_EQ(::chmod(pc.HostPath("C/DOS/COMMAND.COM").c_str(), 0755), 0);
}

// The captures and the debugger script a run makes: none may wait in the
// home directory once a run or "/CREATE" has ended, for a later run or a
// racer to swap back in.
void NoCaptureLeft(const DemoPc& pc) {
  for (const char* name :
       {"CBOOT.SEC", "PART.SEC", "GETBOOT.SCR", "DISKENT.SEC", "DISKIMG1.SEC", "DISKIMG5.SEC"}) {
    EXPECT_FALSE(pc.Exists("C/GUARD/" + std::string(name))) << name;
  }
}

// Captures equal to the fingerprints, as an earlier run would have left
// them, planted in the home directory before the run.
void PlantCapturesEqualToTheFingerprints(const DemoPc& pc) {
  pc.Write("C/GUARD/CBOOT.SEC", pc.Read("C/GUARD/CBOOT.CHK"));
  pc.Write("C/GUARD/PART.SEC", pc.Read("C/GUARD/PART.CHK"));
}

// The master boot record changed outside its signature.
void ChangeMasterBootRecord(const DemoPc& pc) {
  pc.FlipByte("hd0.disk", 0x1C0);
}

// GETPART.EXE kept beside the PC folder while it is away, and put back.
void RemovePartitionTool(const DemoPc& pc) {
  pc.Rename("C/GUARD/GETPART.EXE", "GETPART.EXE");
}
void RestorePartitionTool(const DemoPc& pc) {
  pc.Rename("GETPART.EXE", "C/GUARD/GETPART.EXE");
}

// The checker started from outside its home directory: no BAITWARD.EXE there.
void CheckerOutsideHome(const DemoPc& pc) {
  pc.Rename("C/GUARD/BAITWARD.EXE", "C/BAITWARD.EXE");
}

const BrokenCase kCases[] = {
    // A sector source PC.INI names must deliver a sector at start-up.
    {.name = "SectorSourceMissingAtCreate",
     .beforeCreate =
         [](const DemoPc& pc) {
           ASSERT_TRUE(pc.Replace("PC.INI", "C = hd0.disk@63", "C = gone.disk@63"));
         },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "gone.disk"},
    {.name = "SectorSourceOfNoBytesAtCreate",
     .beforeCreate =
         [](const DemoPc& pc) {
           pc.Write("empty.disk", "");
           ASSERT_TRUE(pc.Replace("PC.INI", "C = hd0.disk@63", "C = empty.disk@63"));
         },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "empty.disk"},
    {.name = "SourceRemovedAfterCreate",
     .alter = [](const DemoPc& pc) { pc.Remove("hd0.disk"); },
     .exitStatus = 255,
     .shown = "hd0.disk"},
    // A capture tool that is not where the run looks for it ends the run
    // naming it, before anything runs: it is no drive or disk that cannot
    // be read.
    {.name = "DebuggerMissing",
     .alter = [](const DemoPc& pc) { pc.Remove("C/DOS/DEBUG.EXE"); },
     .exitStatus = 255,
     .shown = "DEBUG: File not found"},
    {.name = "PartitionToolMissing",
     .alter = RemovePartitionTool,
     .exitStatus = 255,
     .shown = "C:\\GUARD\\GETPART.EXE: File not found"},
    // Without GETPART.EXE "/CREATE" writes no PART.CHK (an empty one would
    // pass for a PC without a hard disk); the run after it finds the set
    // incomplete, and its rebuild ends the same way.
    {.name = "PartitionToolMissingAtCreate",
     .beforeCreate = RemovePartitionTool,
     .alter = [](const DemoPc& pc) { EXPECT_FALSE(pc.Exists("C/GUARD/PART.CHK")); },
     .createStatus = 255,
     .createShown = "C:\\GUARD\\GETPART.EXE: File not found",
     .exitStatus = 255,
     .shown = "C:\\GUARD\\GETPART.EXE: File not found",
     .after = [](const DemoPc& pc) { EXPECT_FALSE(pc.Exists("C/GUARD/PART.CHK")); },
     .rebuild = true},
    // The tool back and the master boot record changed after such a
    // "/CREATE": no fingerprint of nothing lets the change pass.
    {.name = "MasterBootRecordChangedAfterACreateWithoutPartitionTool",
     .beforeCreate = RemovePartitionTool,
     .alter =
         [](const DemoPc& pc) {
           EXPECT_FALSE(pc.Exists("C/GUARD/PART.CHK"));
           RestorePartitionTool(pc);
           ChangeMasterBootRecord(pc);
         },
     .createStatus = 255,
     .createShown = "C:\\GUARD\\GETPART.EXE: File not found",
     .exitStatus = 255,
     .shown = "Input past end of file",
     .standardInput = "/dev/null"},
    // GETPART there but failing (no 55AAh signature, so no PART.SEC) at
    // "/CREATE": the capture it did not leave is named, and no PART.CHK made.
    {.name = "PartitionToolFailingAtCreate",
     .beforeCreate =
         [](const DemoPc& pc) {
           for (std::size_t offset : {510u, 511u}) {
             pc.FlipByte("hd0.disk", offset);
           }
         },
     .alter = [](const DemoPc& pc) { EXPECT_FALSE(pc.Exists("C/GUARD/PART.CHK")); },
     .createStatus = 255,
     .createShown = "C:\\GUARD\\PART.SEC: File not found",
     .exitStatus = 255,
     .shown = "Input past end of file",
     .after = NoCaptureLeft,
     .standardInput = "/dev/null"},
    // The boot sector changed, and the captures an earlier run left, equal
    // to the fingerprints, cannot be removed: they are not read in place of
    // fresh ones.
    {.name = "ReadOnlyCapturesOfAChangedDisk",
     .alter =
         [](const DemoPc& pc) {
           pc.FlipByte("hd0.disk", kVolumeStart + 0x100);
           PlantCapturesEqualToTheFingerprints(pc);
           for (const char* capture : {"C/GUARD/CBOOT.SEC", "C/GUARD/PART.SEC"}) {
             ASSERT_EQ(::chmod(pc.HostPath(capture).c_str(), 0444), 0);
           }
         },
     .exitStatus = 255,
     .shown = "Path/File access error"},
    // Old captures equal to the fingerprints, swapped in before the run of
    // a PC whose boot sector and master boot record changed, are never read.
    {.name = "StaleCapturesOfAChangedDisk",
     .alter =
         [](const DemoPc& pc) {
           NoCaptureLeft(pc);
           pc.FlipByte("hd0.disk", kVolumeStart + 0x100);
           ChangeMasterBootRecord(pc);
           PlantCapturesEqualToTheFingerprints(pc);
         },
     .exitStatus = 4,
     .shown = "! ERROR PARTITION TABLE CHANGED !",
     .after = NoCaptureLeft},
    // A run that found a change leaves no capture or script behind either.
    {.name = "ChangedBootSectorLeavesNoCapture",
     .alter = [](const DemoPc& pc) { pc.FlipByte("hd0.disk", kVolumeStart + 0x100); },
     .exitStatus = 3,
     .shown = "! ERROR BOOT SECTOR  C:  CHANGED !",
     .after = NoCaptureLeft},
    // A PC.INI that names disk 80 gives a master boot record, never the
    // empty capture of a PC without a hard disk: an empty PART.CHK there
    // never passes.
    {.name = "EmptyPartitionFingerprintOfAPcWithADisk",
     .alter = [](const DemoPc& pc) { pc.Write("C/GUARD/PART.CHK", ""); },
     .exitStatus = 4,
     .shown = "! ERROR PARTITION TABLE CHANGED !"},
    // No 55AAh signature: the partition tool writes nothing.
    {.name = "WipedMasterBootRecord",
     .alter =
         [](const DemoPc& pc) {
           for (std::size_t offset : {510u, 511u}) {
             pc.FlipByte("hd0.disk", offset);
           }
         },
     .exitStatus = 4,
     .shown = "! ERROR PARTITION TABLE CHANGED !"},
    {.name = "InputEndsAtTheGuard",
     .alter = [](const DemoPc& pc) { pc.Remove("C/GUARD/FILECHK1.CHK"); },
     .exitStatus = 255,
     .shown = "Input past end of file",
     .standardInput = "/dev/null"},
    {.name = "CommandProcessorOfNoBytes",
     .beforeCreate = EmptyCommandProcessor,
     .exitStatus = 1,
     .shown = "! ERROR COMMAND.COM CHANGED !"},
    {.name = "CheckerAbsentFromItsHome",
     .beforeCreate = CheckerOutsideHome,
     .exitStatus = 2,
     .shown = "! ERROR BAITWARD.EXE CHANGED !",
     .program = "C/BAITWARD.EXE"},
    {.name = "DriveCodeAboveF",
     .beforeCreate = [](const DemoPc& pc) { SetDriveCode(pc, "5"); },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "Illegal function call"},
    {.name = "BaitGrownBy65536",
     .alter = GrowBaitBy65536,
     .exitStatus = 5,
     .shown = "! ERROR BAIT1.COM CHANGED !"},
    // The command processor says "Bad command or file name" and ends 1.
    {.name = "BaitNotExecutable",
     .alter = BaitNotExecutable,
     .exitStatus = 255,
     .shown = "C:\\GUARD\\BAIT3.COM: Illegal function call"},
    {.name = "NoHandleLeftForTheBaits",
     .beforeCreate = FewDescriptorsForTheBaits,
     .exitStatus = 255,
     .shown = "C:\\GUARD\\BAIT1.COM: Illegal function call"},
    {.name = "DriveCodeBelowNone",
     .beforeCreate = [](const DemoPc& pc) { SetDriveCode(pc, "-1"); },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "Illegal function call"},
    // A number field that holds no whole number once read as 0: no drive
    // protected, no boot sector row, and nothing said.
    {.name = "DriveCodeAWord",
     .beforeCreate = [](const DemoPc& pc) { SetDriveCode(pc, "one"); },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "Illegal function call"},
    {.name = "DriveCodeATabBeforeItsDigit",
     .beforeCreate = [](const DemoPc& pc) { SetDriveCode(pc, "\t1"); },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "Illegal function call"},
    {.name = "DriveCodeANegativeFraction",
     .beforeCreate = [](const DemoPc& pc) { SetDriveCode(pc, "-0.4"); },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "Illegal function call"},
    {.name = "MemorySizeEmpty",
     .beforeCreate =
         [](const DemoPc& pc) { ASSERT_TRUE(pc.Replace(kSettings, "\r\n640\r\n", "\r\n\r\n")); },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "Illegal function call"},
    {.name = "BaitSizeInHexadecimal",
     .beforeCreate =
         [](const DemoPc& pc) { ASSERT_TRUE(pc.Replace(kSettings, "BAIT3.COM,", "BAIT3.COM,&H")); },
     .createStatus = 255,
     .exitStatus = 255,
     .shown = "Illegal function call"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSource, testing::ValuesIn(kCases), testsupport::CaseName());

}  // namespace
}  // namespace e2e
