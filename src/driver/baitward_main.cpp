// The checker's own entry on every platform.

#include "driver/run_driver.h"
#include "platform/program_main.h"

int ProgramMain(platform::Services& pc) {
  driver::RunBaitWard(pc);
}
