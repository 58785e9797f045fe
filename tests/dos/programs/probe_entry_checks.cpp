// The calls of PROBE.EXE on directory entries: attributes, the date and time
// of an open file, the search through a file control block, the extended
// open and the rename. The harness made C:\PROBE\HIDDEN.TMP hidden.

#include <string>

#include "probe_log.h"

namespace probe {

void CheckEntryCalls(Probe& probe) {
  platform::Services& pc = probe.pc();
  WriteFile(pc, "PROBEC.TMP", "entry");
  WriteFile(pc, "PROBED.TMP", "other");

  // Set back to what they were, as the exposure does. DOSBox keeps no other
  // value on its FAT images, and its later files go wrong after a real
  // change; the harness wrote IN.TXT with the archive bit.
  const auto shown = pc.GetAttributes("IN.TXT");
  const platform::DosError setBack = pc.SetAttributes("IN.TXT", shown.value);
  const auto after = pc.GetAttributes("IN.TXT");
  probe.Check("attributes_get_set",
              shown.ok() && shown.value == platform::kAttributeArchive &&
                  setBack == platform::kNoError && after.value == shown.value &&
                  pc.GetAttributes("HIDDEN.TMP").value ==
                      (platform::kAttributeArchive | platform::kAttributeHidden) &&
                  pc.GetAttributes("SUBDIR").value == platform::kAttributeDirectory &&
                  pc.GetAttributes("NOSUCH.TMP").error == platform::kFileNotFound &&
                  ReadFile(pc, "IN.TXT") == "xy\r\n",
              "shown " + Number(shown.value) + " after " + Number(after.value));

  // DOSBox dates the files it makes 0; the harness's have the host's date.
  const auto opened = pc.Open("IN.TXT", platform::Access::kRead);
  const auto stamp = pc.GetDateTime(opened.value);
  static_cast<void>(pc.Close(opened.value));  // the check is on the date read
  const unsigned month = (stamp.value.date >> 5) & 0x0F;
  const unsigned day = stamp.value.date & 0x1F;
  const unsigned hour = stamp.value.time >> 11;
  probe.Check("date_time_of_handle",
              stamp.ok() && month >= 1 && month <= 12 && day >= 1 && hour < 24,
              "date " + Number(stamp.value.date) + " time " + Number(stamp.value.time));

  // DOSBox leaves the size of an entry found through an FCB 0.
  std::string seen;
  auto found = pc.FcbFindFirst("C:PROBE?.TMP");
  for (int matches = 0; found.ok() && matches < 5; ++matches, found = pc.FcbFindNext()) {
    seen += found.value.name + " ";
  }
  probe.Check("fcb_find_first_next",
              (seen == "PROBEC.TMP PROBED.TMP " || seen == "PROBED.TMP PROBEC.TMP ") &&
                  found.error == platform::kNoMoreFiles &&
                  pc.FcbFindFirst("HIDDEN.TMP").error == platform::kNoMoreFiles,
              seen + "end " + Number(found.error));

  const auto extended = pc.ExtendedOpen("PROBEC.TMP", platform::Access::kRead);
  char bytes[8] = {};
  const auto read = pc.Read(extended.value, bytes, sizeof bytes);
  static_cast<void>(pc.Close(extended.value));  // the check is on what was read
  const auto missing = pc.ExtendedOpen("NOSUCH.TMP", platform::Access::kRead);
  probe.Check("extended_open",
              extended.ok() && read.value == 5 && std::string(bytes, 5) == "entry" &&
                  missing.error == platform::kFileNotFound,
              "error " + Number(extended.error) + " missing " + Number(missing.error));

  const platform::DosError taken = pc.Rename("PROBEC.TMP", "PROBED.TMP");
  const platform::DosError renamed = pc.Rename("PROBEC.TMP", "PROBEE.TMP");
  probe.Check("rename",
              taken == platform::kAccessDenied && renamed == platform::kNoError &&
                  ReadFile(pc, "PROBEE.TMP") == "entry" &&
                  pc.Open("PROBEC.TMP", platform::Access::kRead).error == platform::kFileNotFound,
              "taken " + Number(taken) + " renamed " + Number(renamed));
  static_cast<void>(pc.Delete("PROBED.TMP"));  // clean-up only
  static_cast<void>(pc.Delete("PROBEE.TMP"));
}

}  // namespace probe
