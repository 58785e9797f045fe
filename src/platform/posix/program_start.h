#pragma once

// What the POSIX start-up does for one program besides building its PC and
// calling ProgramMain. The start-up gives every program the default; a
// program that needs more on this host defines the hook in a source built
// only into its POSIX program, as the checker does in checker_start.cpp.

namespace platform::posix {

// Whether a PC whose sector or disk sources cannot deliver their first
// sector is refused at start, like a PC.INI in error. Default: no.
bool RefusesUnreadableSectorSources();

}  // namespace platform::posix
