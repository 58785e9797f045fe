// The checker's start on the POSIX host: a PC whose sectors the captures
// cannot read is refused before anything runs, and the options for its
// reports come before its switch. The tools start on such a PC
// and say for themselves what they cannot read.

#include "platform/posix/program_start.h"

namespace platform::posix {

bool RefusesUnreadableSectorSources() {
  return true;
}

bool TakesReportOptions() {
  return true;
}

}  // namespace platform::posix
