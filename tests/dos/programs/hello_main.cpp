// The smallest program on the DOS platform: a line on standard output, a
// cell in video memory, and an exit status.

#include <string>

#include "platform/program_main.h"

int ProgramMain(platform::Services& pc) {
  std::string text = "hello from DOS";
  text += "\r\n";
  pc.WriteStandardOutput(text);
  pc.PutCell(0, 0, {'H', 0x1F});
  return 42;
}
