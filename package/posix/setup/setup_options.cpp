#include "setup_options.h"

#include <string_view>

namespace baitwardsetup {
namespace {

SetupOptions WrongUsage(std::string problem) {
  SetupOptions options;
  options.request = Request::kWrongUsage;
  options.problem = std::move(problem);
  return options;
}

}  // namespace

SetupOptions ParseSetupOptions(const std::vector<std::string>& arguments) {
  SetupOptions options;
  if (arguments.size() == 1 && arguments[0] == "--help") {
    options.request = Request::kHelp;
    return options;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    options.request = Request::kVersion;
    return options;
  }
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--force") {
      options.force = true;
      continue;
    }
    std::string name = argument;
    std::string value;
    bool hasValue = false;
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    std::string* target = nullptr;
    if (name == "--root") {
      target = &options.root;
    } else if (name == "--disk") {
      target = &options.disk;
    } else if (name == "--partition") {
      target = &options.partition;
    } else {
      return WrongUsage(argument.starts_with("-") ? "unknown option " + argument
                                                  : "unexpected argument " + argument);
    }
    if (!hasValue) {
      if (at + 1 == arguments.size()) {
        return WrongUsage(name + " needs a value");
      }
      value = arguments[++at];
    }
    if (value.empty()) {
      return WrongUsage(name + " needs a value");
    }
    *target = value;
  }
  return options;
}

}  // namespace baitwardsetup
