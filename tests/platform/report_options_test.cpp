#include "platform/posix/report_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/command_tail.h"

namespace {

using platform::posix::ArgumentsAsk;
using platform::posix::CheckerArguments;

struct Case {
  const char* name;
  std::vector<const char*> arguments;  // after argv[0]
  ArgumentsAsk ask;
  // The options and the DOS tail that a run gets.
  bool quiet = false;
  bool json = false;
  bool monitoring = false;
  const char* tail = "";
};

// Where the options end and the DOS tail begins, and what is asked.
TEST(ReadCheckerArguments, SplitsTheOptionsFromTheTail) {
  const Case kCases[] = {
      {"nothing", {}, ArgumentsAsk::kRun},
      {"a switch alone", {"/NOEXP"}, ArgumentsAsk::kRun, false, false, false, " /NOEXP"},
      {"options, then the switch",
       {"--quiet", "--json", "/noexp"},
       ArgumentsAsk::kRun,
       true,
       true,
       false,
       " /noexp"},
      {"monitoring", {"--monitoring"}, ArgumentsAsk::kRun, false, false, true},
      // Two words are still two words of the tail, a normal run by DOS rules.
      {"two words",
       {"/CREATE", "/NOEXP"},
       ArgumentsAsk::kRun,
       false,
       false,
       false,
       " /CREATE /NOEXP"},
      {"the end of the options",
       {"--quiet", "--", "--json"},
       ArgumentsAsk::kRun,
       true,
       false,
       false,
       " --json"},
      {"help among the options", {"--json", "--help", "--bogus"}, ArgumentsAsk::kHelp},
      {"version before the switch", {"--version", "/CREATE"}, ArgumentsAsk::kVersion},
      {"an unknown option first", {"--bogus", "--help"}, ArgumentsAsk::kUsageError},
      {"an option after the switch", {"/NOEXP", "--json"}, ArgumentsAsk::kUsageError},
      {"a dash in the tail's second word", {"/NOEXP", "-x"}, ArgumentsAsk::kUsageError},
      {"an empty argument begins the tail",
       {"", "/NOEXP"},
       ArgumentsAsk::kRun,
       false,
       false,
       false,
       "  /NOEXP"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"baitward"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const int argc = static_cast<int>(argv.size());
    const CheckerArguments read = platform::posix::ReadCheckerArguments(argc, argv.data());
    EXPECT_EQ(read.ask, c.ask);
    if (c.ask != ArgumentsAsk::kRun) {
      continue;
    }
    EXPECT_EQ(read.options.quiet, c.quiet);
    EXPECT_EQ(read.options.json, c.json);
    EXPECT_EQ(read.options.monitoring, c.monitoring);
    EXPECT_EQ(platform::posix::CommandTailFromArguments(argc - read.tailStart + 1,
                                                        argv.data() + read.tailStart - 1),
              c.tail);
  }
}

}  // namespace
