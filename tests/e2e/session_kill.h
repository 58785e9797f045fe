#pragma once

// Ending a whole session, for a terminal run that outlived its time.

#include <sys/types.h>

namespace e2e {

// Kills every process of a session: the programs a timed-out program started
// may run in process groups of their own, and must not outlive the test.
void KillSession(pid_t session);

}  // namespace e2e
