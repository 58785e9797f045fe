// GETBAITS: copies each bait's directory entry and bytes as the home
// directory's drive holds them, read past DOS's file services, into
// DISKENT.SEC and DISKIMG1.SEC to DISKIMG5.SEC in the current directory;
// the baits are those DISKLIST.SEC there names, by their full paths.
// A bait that is not there has an entry of zeros and no image; a bait whose
// cluster chain cannot be read whole has no image. When the drive, its file
// system or a bait's directory cannot be read, or the list is missing or
// malformed, there is no capture at all, an earlier one included, and the
// status is not 0.

#include "getbaits/bait_capture.h"
#include "platform/platform.h"
#include "platform/program_main.h"
#include "platform/sector_reads.h"

int ProgramMain(platform::Services& pc, platform::SectorReads& sectors) {
  return getbaits::CaptureBaits(pc, sectors);
}
