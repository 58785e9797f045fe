#pragma once

#include "platform/platform.h"

// The program's own entry: each platform's start-up builds the PC's services
// and calls it; its result is the exit status. Every program (the checker and
// each tool) defines it once.
int ProgramMain(platform::Services& pc);
