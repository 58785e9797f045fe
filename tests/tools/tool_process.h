#pragma once

// Runs a built tool as a child process on a PC folder, the way the command
// processor would, and collects what it leaves on standard output.

#include <string>
#include <string_view>

namespace tooltest {

struct ToolRun {
  int exitStatus = -1;  // -1 when the tool did not end by exiting
  std::string output;
};

// Runs program with DOSPC naming pcRoot, in host folder workDir, with input
// as its standard input (a file, so not the console).
ToolRun RunTool(const std::string& program, const std::string& pcRoot, const std::string& workDir,
                std::string_view input);

// The same with standard input and output on a fresh pseudo-terminal that
// neither echoes nor translates what it carries, so that the tool sees the
// console and the output is exactly its own.
ToolRun RunToolOnTerminal(const std::string& program, const std::string& pcRoot,
                          const std::string& workDir, std::string_view input);

}  // namespace tooltest
