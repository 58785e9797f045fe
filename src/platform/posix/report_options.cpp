#include "platform/posix/report_options.h"

#include <string_view>

namespace platform::posix {
namespace {

std::string Refused(std::string_view argument) {
  if (argument.size() >= 2 && argument.substr(0, 2) == "--") {
    return "unrecognized option '" + std::string(argument) + "'";
  }
  if (argument.size() == 1) {
    return "unrecognized option '-'";
  }
  return "invalid option -- '" + std::string(argument.substr(1, 1)) + "'";
}

bool IsOptionLike(std::string_view argument) {
  return !argument.empty() && argument[0] == '-';
}

// A monitoring system reads a usage error from the line and the status
// only: whether it asked for them is known from every argument before "--".
bool MonitoringAsked(int argc, const char* const* argv) {
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--") {
      return false;
    }
    if (argument == "--monitoring") {
      return true;
    }
  }
  return false;
}

}  // namespace

CheckerArguments ReadCheckerArguments(int argc, const char* const* argv) {
  CheckerArguments read;
  const auto usageError = [&](std::string problem) {
    read.ask = ArgumentsAsk::kUsageError;
    read.problem = std::move(problem);
    read.options.monitoring = MonitoringAsked(argc, argv);
    return read;
  };
  int index = 1;
  bool optionsEnded = false;
  for (; index < argc && IsOptionLike(argv[index]); ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--") {
      ++index;
      optionsEnded = true;
      break;
    }
    if (argument == "--help") {
      read.ask = ArgumentsAsk::kHelp;
      return read;
    }
    if (argument == "--version") {
      read.ask = ArgumentsAsk::kVersion;
      return read;
    }
    if (argument == "--quiet") {
      read.options.quiet = true;
    } else if (argument == "--json") {
      read.options.json = true;
    } else if (argument == "--monitoring") {
      read.options.monitoring = true;
    } else {
      return usageError(Refused(argument));
    }
  }
  read.tailStart = index;
  for (int later = index; !optionsEnded && later < argc; ++later) {
    if (IsOptionLike(argv[later])) {
      return usageError("option '" + std::string(argv[later]) +
                        "' after the switch: options go before it");
    }
  }
  if (read.options.json && read.options.monitoring) {
    return usageError("--json and --monitoring both write standard output; give one");
  }
  return read;
}

std::string CheckerUsageLine(const std::string& name) {
  return "Usage: " + name + " [OPTION]... [/NOEXP | /CREATE | /? | /H]";
}

}  // namespace platform::posix
