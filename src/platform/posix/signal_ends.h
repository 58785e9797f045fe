#pragma once

// How a program of the system ends when a signal or std::terminate stops it:
// the programs it runs are ended first, the terminal gets back the mode it
// was found in, and the end never reads as a success.

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <string_view>

namespace platform::posix {

// Catches every signal whose default would end the program (each the
// system numbers, but for those it ignores, stops or continues on by
// default), unless it was ignored or caught at start: a signal inherited as
// ignored stays ignored. Catches std::terminate as well. Each of them then ends the
// run as above and the program dies of the signal (std::terminate: SIGABRT).
void InstallSignalEnds();

// The signals InstallSignalEnds catches, for holding them off a moment.
sigset_t EndingSignals();

// The controlling terminal the program puts in raw mode, and the mode an
// abnormal end gives back; cleared before the descriptor is closed.
void SetEndTerminal(int descriptor, const termios& mode);
void ClearEndTerminal();

// Bytes an abnormal end writes to that terminal once it has given the mode
// back: the codes that give the terminal its own colours again and start a
// fresh line, so the shell's next lines are not painted in the screen's.
// At most 63 bytes are kept.
void SetEndTerminalText(std::string_view bytes);

// The process group of the program being run, and the terminal it was given
// in the foreground (-1: none): an abnormal end ends the group and takes the
// terminal back. Cleared once the program has ended.
void SetEndChild(pid_t group, int terminal);
void ClearEndChild();

// What an abnormal end does before the program dies: ends the group being
// run (SIGTERM, then SIGKILL for what is left after a moment) and restores
// the terminal. Async-signal-safe; a second call does nothing.
void EndRunAbnormally();

}  // namespace platform::posix
