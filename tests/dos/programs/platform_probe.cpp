// PROBE.EXE: exercises the DOS platform services on a real DOS (DOSBox) and
// writes one line per check, "PASS name" or "FAIL name: detail", to
// PROBE.LOG in the current directory. The tail's first word picks the
// checks; the test harness prepares the disk, runs it and reads the log.
//
//   PROBE services           files, search, entries, directories, drives, environment,
//                            programs, free store, screen, keys, ticks, memory
//   PROBE sectors            logical and BIOS sector reads, to BOOT.BIN,
//                            NEXT.BIN, MBR.BIN
//   PROBE disk DISK SECTOR   one sector of a BIOS disk (both hexadecimal) to
//                            DISK.BIN
//   PROBE handles IN OUT     the console test of standard input and output
//                            (IN and OUT 1 = console expected); with input not
//                            the console reads it to its end, and writes
//                            "A", a bell and "B" to standard output
//   PROBE memory [link]      DOS's memory chain and vectors, upper memory
//                            linked first with link, to MEMCHAIN.TXT
//   PROBE exhaust large      fills the free store with one growing string
//   PROBE exhaust small      fills it with many small strings

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_runtime.h"
#include "platform/dos/interrupts.h"
#include "platform/program_main.h"
#include "probe_log.h"

namespace {

using platform::dos::FarWord;
using platform::dos::Interrupt;
using platform::dos::Registers;
using platform::dos::SetFarWord;
using probe::Number;
using probe::Probe;
using probe::ReadFile;
using probe::WriteFile;

void CheckFiles(Probe& probe) {
  platform::Services& pc = probe.pc();
  std::string pattern(300, '\0');
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    pattern[i] = static_cast<char>(i * 7);
  }
  const bool written = WriteFile(pc, "PROBE1.TMP", pattern);
  const auto file = pc.Open("PROBE1.TMP", platform::Access::kRead);
  const auto end = pc.Seek(file.value, 0, platform::SeekOrigin::kEnd);
  const auto start = pc.Seek(file.value, 0, platform::SeekOrigin::kStart);
  std::string back(512, '\0');
  const auto read = pc.Read(file.value, back.data(), 512);
  static_cast<void>(pc.Close(file.value));  // the check is on what was read
  back.resize(read.value);
  probe.Check("file_create_write_read",
              written && file.ok() && end.value == 300 && start.ok() && start.value == 0 &&
                  read.ok() && back == pattern,
              "length " + Number(end.value) + " read " + Number(read.value));

  const auto writer = pc.Open("PROBE1.TMP", platform::Access::kWrite);
  // The check reads the file back: a failed seek or close shows there.
  static_cast<void>(pc.Seek(writer.value, 10, platform::SeekOrigin::kStart));
  const auto five = pc.Write(writer.value, "HELLO", 5);
  static_cast<void>(pc.Close(writer.value));
  const std::string after = ReadFile(pc, "PROBE1.TMP");
  probe.Check("file_write_keeps_length",
              writer.ok() && five.value == 5 && after.size() == 300 &&
                  after.substr(10, 5) == "HELLO" && after.substr(15) == pattern.substr(15) &&
                  after.substr(0, 10) == pattern.substr(0, 10),
              "length " + Number(after.size()));

  const auto missing = pc.Open("NOSUCH.TMP", platform::Access::kRead);
  const platform::DosError extended = pc.ExtendedError();
  probe.Check("file_open_missing",
              missing.error == platform::kFileNotFound && extended == platform::kFileNotFound,
              "error " + Number(missing.error) + " extended " + Number(extended));
  const auto noDirectory = pc.Open("NODIR\\X.TMP", platform::Access::kRead);
  probe.Check("file_open_missing_directory", noDirectory.error == platform::kPathNotFound,
              "error " + Number(noDirectory.error));

  const platform::DosError deleted = pc.Delete("PROBE1.TMP");
  const auto gone = pc.Open("PROBE1.TMP", platform::Access::kRead);
  const platform::DosError again = pc.Delete("PROBE1.TMP");
  probe.Check("file_delete",
              deleted == platform::kNoError && gone.error == platform::kFileNotFound &&
                  again == platform::kFileNotFound,
              "again " + Number(again));
}

void CheckSearch(Probe& probe) {
  platform::Services& pc = probe.pc();
  WriteFile(pc, "PROBEA.TMP", std::string(10, 'a'));
  WriteFile(pc, "PROBEB.TMP", std::string(20, 'b'));
  std::string seen;
  auto found = pc.FindFirst("PROBE?.TMP", 0);
  int matches = 0;
  for (; found.ok() && matches < 5; found = pc.FindNext()) {
    seen += found.value.name + "=" + Number(found.value.size) + " ";
    ++matches;
  }
  const bool bothSeen =
      (seen == "PROBEA.TMP=10 PROBEB.TMP=20 " || seen == "PROBEB.TMP=20 PROBEA.TMP=10 ");
  probe.Check("find_first_next", bothSeen && found.error == platform::kNoMoreFiles,
              seen + "end " + Number(found.error));
  static_cast<void>(pc.Delete("PROBEA.TMP"));  // clean-up only
  static_cast<void>(pc.Delete("PROBEB.TMP"));

  // The harness made the directory C:\PROBE\SUBDIR and the hidden file
  // C:\PROBE\HIDDEN.TMP.
  probe.Check("find_skips_directories", !pc.FindFirst("SUBDIR", 0).ok());
  const auto hiddenPlain = pc.FindFirst("HIDDEN.TMP", 0);
  const auto hiddenAsked = pc.FindFirst("HIDDEN.TMP", platform::kAttributeHidden);
  probe.Check("find_skips_hidden",
              !hiddenPlain.ok() && hiddenAsked.ok() &&
                  (hiddenAsked.value.attributes & platform::kAttributeHidden) != 0,
              "asked " + Number(hiddenAsked.error));
}

void CheckDirectoriesAndDrives(Probe& probe) {
  platform::Services& pc = probe.pc();
  const platform::DosError entered = pc.SetCurrentDirectory("C:\\PROBE\\SUBDIR");
  WriteFile(pc, "INNER.TMP", "x");
  const bool inner = pc.FindFirst("C:\\PROBE\\SUBDIR\\INNER.TMP", 0).ok();
  static_cast<void>(pc.Delete("INNER.TMP"));  // clean-up only
  const platform::DosError back = pc.SetCurrentDirectory("C:\\PROBE");
  const platform::DosError missing = pc.SetCurrentDirectory("C:\\NODIR");
  probe.Check("set_current_directory",
              entered == platform::kNoError && inner && back == platform::kNoError &&
                  missing == platform::kPathNotFound,
              "missing " + Number(missing));
  probe.Check("current_drive", pc.CurrentDrive() == 2, Number(pc.CurrentDrive()));
  probe.Check("drive_exists", pc.DriveExists(2) && !pc.DriveExists(17));
}

void CheckEnvironmentAndTail(Probe& probe) {
  platform::Services& pc = probe.pc();
  const auto value = pc.Environment("PROBEVAR");
  const auto prefix = pc.Environment("PROBEVA");
  const auto comspec = pc.Environment("COMSPEC");
  probe.Check("environment",
              value && *value == "one two" && !prefix && comspec && *comspec == "Z:\\COMMAND.COM",
              value ? *value : std::string("<none>"));
  const std::string tail = pc.CommandTail();
  probe.Check("command_tail", tail == " services alpha  beta", "[" + tail + "]");
}

void CheckPrograms(Probe& probe) {
  platform::Services& pc = probe.pc();
  // Locals that must survive a child that leaves every register changed.
  volatile std::uint32_t guard = 0x13572468;
  std::string kept = "kept across the child";
  const auto trashed = pc.Execute("C:\\PROBE\\TRASHER.COM", "");
  probe.Check(
      "execute_keeps_caller",
      trashed.ok() && trashed.value == 7 && guard == 0x13572468 && kept == "kept across the child",
      "error " + Number(trashed.error) + " code " + Number(trashed.value));
  const auto missing = pc.Execute("C:\\PROBE\\NOSUCH.COM", "");
  probe.Check("execute_missing", missing.error == platform::kFileNotFound,
              "error " + Number(missing.error));
  // The shell lists the environment it was given.
  const auto listed = pc.Execute("Z:\\COMMAND.COM", "/C SET>C:\\PROBE\\SET.TXT");
  const std::string environment = ReadFile(pc, "C:\\PROBE\\SET.TXT");
  probe.Check("execute_tail_and_environment",
              listed.ok() && environment.find("PROBEVAR=one two\r\n") != std::string::npos,
              "[" + environment + "]");
  // While a child runs, the probe keeps only what its free store uses.
  const auto measured = pc.Execute("C:\\PROBE\\MEMBAIT.COM", "");
  const std::string free = ReadFile(pc, "C:\\FREEMEM.BIN");
  const std::uint32_t givenKb =
      free.size() == 4
          ? (static_cast<std::uint8_t>(free[0]) | (static_cast<std::uint8_t>(free[1]) << 8)) / 64
          : 0;
  probe.Check("execute_gives_memory_back", measured.ok() && givenKb >= 560,
              "error " + Number(measured.error) + ", " + Number(givenKb) + " KB for the child");
}

void CheckFreeStore(Probe& probe) {
  platform::dos::Heap& heap = platform::dos::freeStore;
  char* const top = heap.Top();
  void* a = heap.Allocate(100);
  void* b = heap.Allocate(200);
  void* c = heap.Allocate(300);
  heap.Free(b);
  void* reused = heap.Allocate(150);
  heap.Free(a);
  heap.Free(c);
  heap.Free(reused);
  probe.Check("free_store_reuses", reused == b && heap.Top() == top);

  std::uint32_t total = 0;
  std::array<void*, 64> blocks{};
  std::size_t count = 0;
  while (count < blocks.size()) {
    void* block = heap.Allocate(1024);
    if (block == nullptr) {
      break;
    }
    blocks[count++] = block;
    total += 1024;
  }
  for (std::size_t i = 0; i < count; ++i) {
    heap.Free(blocks[i]);
  }
  probe.Check("free_store_fills_and_empties",
              count < blocks.size() && total >= 8 * 1024 && heap.Top() == top,
              Number(total) + " bytes");
}

void CheckHandlers(Probe& probe) {
  const std::uint16_t segment = platform::dos::ProgramSegment();
  const bool ours = FarWord(0, 0x23 * 4 + 2) == segment && FarWord(0, 0x24 * 4 + 2) == segment;
  Registers critical;
  Interrupt<0x24>(critical);
  Registers controlC;
  Interrupt<0x23>(controlC);
  probe.Check("control_c_and_critical_error_handlers", ours && (critical.ax & 0xFF) == 3,
              "AL " + Number(critical.ax & 0xFF));
}

void CheckScreenAndMemory(Probe& probe) {
  platform::Services& pc = probe.pc();
  pc.PutCell(24, 79, {'Z', 0x4E});
  const platform::Cell cell = pc.GetCell(24, 79);
  probe.Check("screen_cell", cell.character == 'Z' && cell.attribute == 0x4E &&
                                 FarWord(0xB800, (24 * 80 + 79) * 2) == 0x4E5A);
  pc.SetCursor(5, 10);
  Registers cursor;
  cursor.ax = 0x0300;
  Interrupt<0x10>(cursor);
  probe.Check("cursor", cursor.dx == 0x050A, Number(cursor.dx));
  probe.Check("conventional_memory", pc.ConventionalMemoryKb() == FarWord(0x40, 0x13),
              Number(pc.ConventionalMemoryKb()));
}

void CheckSectors(Probe& probe, platform::SectorReads& sectors) {
  platform::Services& pc = probe.pc();
  std::string boot(512, '\0');
  const platform::DosError bootError = sectors.ReadLogicalSectors(2, 0, 1, boot.data());
  probe.Check("read_logical_boot_sector",
              bootError == platform::kNoError && WriteFile(pc, "BOOT.BIN", boot),
              Number(bootError));
  std::string next(1024, '\0');
  const platform::DosError nextError = sectors.ReadLogicalSectors(2, 1, 2, next.data());
  probe.Check("read_logical_two_sectors",
              nextError == platform::kNoError && WriteFile(pc, "NEXT.BIN", next),
              Number(nextError));
  std::string mbr(512, '\0');
  const platform::DosError mbrError = sectors.ReadDiskSectors(0x80, 0, 1, mbr.data());
  probe.Check("read_disk_master_boot_record",
              mbrError == platform::kNoError && WriteFile(pc, "MBR.BIN", mbr), Number(mbrError));
  std::string partitionStart(512, '\0');
  const platform::DosError startError = sectors.ReadDiskSectors(0x80, 63, 1, partitionStart.data());
  probe.Check("read_disk_partition_start",
              startError == platform::kNoError && partitionStart == boot, Number(startError));
  std::string none(512, '\0');
  probe.Check("read_disk_missing_disk",
              sectors.ReadDiskSectors(0x81, 0, 1, none.data()) != platform::kNoError);
}

// The hexadecimal number at the front of text, which it leaves after the
// number and the blanks that follow.
std::uint32_t TakeHexadecimal(std::string_view& text) {
  std::uint32_t value = 0;
  for (; !text.empty() && text.front() != ' '; text.remove_prefix(1)) {
    const char digit = text.front();
    value = value * 16 +
            static_cast<std::uint32_t>(digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
  }
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  return value;
}

void CheckDiskSector(Probe& probe, platform::SectorReads& sectors, std::string_view arguments) {
  platform::Services& pc = probe.pc();
  const auto disk = static_cast<std::uint8_t>(TakeHexadecimal(arguments));
  const std::uint32_t sector = TakeHexadecimal(arguments);
  std::string data(512, '\0');
  const platform::DosError error = sectors.ReadDiskSectors(disk, sector, 1, data.data());
  probe.Check("read_disk_sector", error == platform::kNoError && WriteFile(pc, "DISK.BIN", data),
              Number(error));
}

void CheckHandles(Probe& probe, std::string_view expected) {
  platform::Services& pc = probe.pc();
  const bool inputConsole = expected.size() >= 1 && expected[0] == '1';
  const bool outputConsole = expected.size() >= 3 && expected[2] == '1';
  probe.Check("standard_input_console", pc.StandardInputIsConsole() == inputConsole);
  probe.Check("standard_output_console", pc.StandardOutputIsConsole() == outputConsole);
  if (!inputConsole) {
    std::string input;
    for (auto byte = pc.ReadStandardInput(); byte && input.size() < 100;
         byte = pc.ReadStandardInput()) {
      input += static_cast<char>(*byte);
    }
    probe.Check("read_standard_input", input == "xy\r\n", "[" + input + "]");
  }
  pc.WriteStandardOutput("A\aB");
}

// Where the small strings go, so that the compiler cannot leave them out.
std::string* volatile keptStrings = nullptr;

}  // namespace

int ProgramMain(platform::Services& pc, platform::SectorReads& sectors) {
  const std::string tail = pc.CommandTail();
  const std::string_view mode = std::string_view(tail).substr(tail.empty() ? 0 : 1);
  if (mode.starts_with("exhaust large")) {
    std::string growing;
    for (;;) {
      growing += std::string(1000, 'x');
    }
  }
  if (mode.starts_with("exhaust small")) {
    // Small strings, never given back, until not even one more fits: the
    // report must still come.
    for (;;) {
      keptStrings = new std::string(40, 'x');
    }
  }
  Probe probe(pc);
  if (mode.starts_with("services")) {
    CheckFiles(probe);
    CheckSearch(probe);
    probe::CheckEntryCalls(probe);
    CheckDirectoriesAndDrives(probe);
    CheckEnvironmentAndTail(probe);
    CheckPrograms(probe);
    CheckFreeStore(probe);
    CheckHandlers(probe);
    CheckScreenAndMemory(probe);
    probe::CheckKeysAndTicks(probe);
  } else if (mode.starts_with("sectors")) {
    CheckSectors(probe, sectors);
  } else if (mode.starts_with("disk ")) {
    CheckDiskSector(probe, sectors, mode.substr(5));
  } else if (mode.starts_with("memory")) {
    probe::CheckMemoryChain(probe, mode.substr(6) == " link");
  } else if (mode.starts_with("handles ")) {
    CheckHandles(probe, mode.substr(8));
  } else {
    probe.Check("mode", false, tail);
  }
  return 0;
}
