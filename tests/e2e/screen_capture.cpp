// screen_capture: runs a command in an 80x25 pseudo-terminal, answers it with
// scripted keys and writes the final screen as a PC's video memory, so that
// a screen drawn on a POSIX terminal can be compared with one read from a
// DOS machine's video memory.
//
//   screen_capture [options] -- command [arguments...]
//
// Options:
//   --cwd DIR              run the command in DIR
//   --env NAME=VALUE       set an environment variable for the command
//   --stdin FILE           the command's standard input comes from FILE
//   --stdout FILE          the command's standard output goes to FILE
//   --key KEYS@MS          send KEYS MS milliseconds after the start
//   --key-when TEXT KEYS   send KEYS when TEXT next appears on the screen
//   --repeat MS            send the keys of the step before again every MS
//                          milliseconds until the next step fires
//   --timeout MS           kill the command after MS milliseconds (30000)
//   --echo                 start the terminal with echo on (it starts without)
//   --screen FILE          write the 4,000-byte screen to FILE
//   --text FILE            write the screen as UTF-8 text to FILE
//   --output FILE          write every byte the command sent to the terminal
//   --status FILE          write the status lines to FILE instead of stdout
//
// Key steps fire in the order given, each after the one before. KEYS take
// the escapes \r \n \t \e \\ and \xHH; TEXT is UTF-8 and is matched as code
// page 437 text within one row. A TEXT already showing when its wait begins
// must go away and come back.
//
// The screen file holds, for each of the 2,000 cells row by row, the code
// page 437 character and the PC attribute byte (foreground in bits 0-3,
// background in bits 4-6, blink in bit 7). The status lines are:
//   exit N | signal N | timeout     how the command ended
//   cursor ROW COLUMN               the cursor, counted from 1
//   cpu-us N                        the command's own CPU time, children excluded
//   bells N                         bell characters received
//   keys-sent N                     key steps that fired
// screen_capture itself exits with 0 when it could run the command, 2 on a
// usage error and 1 when a file could not be written.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "cp437.h"
#include "pty_screen.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr
      << "screen_capture: " << problem << "\n"
      << "usage: screen_capture [--cwd DIR] [--env NAME=VALUE] [--stdin FILE] [--stdout FILE]\n"
      << "       [--key KEYS@MS] [--key-when TEXT KEYS] [--repeat MS] [--timeout MS] [--echo]\n"
      << "       [--screen FILE] [--text FILE] [--output FILE] [--status FILE] -- command...\n";
  return 2;
}

bool ParseNumber(std::string_view text, int& number) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  std::string copy(text);
  long value = std::strtol(copy.c_str(), &end, 10);
  if (*end != '\0' || value < 0 || value > 24L * 3600 * 1000) {
    return false;
  }
  number = static_cast<int>(value);
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  e2e::TerminalRun run;
  std::string screenFile;
  std::string textFile;
  std::string outputFile;
  std::string statusFile;
  int i = 1;
  for (; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&](int ahead) -> const char* {
      return i + ahead < argc ? argv[i + ahead] : nullptr;
    };
    if (option == "--") {
      ++i;
      break;
    }
    if (option == "--echo") {
      run.echo = true;
      continue;
    }
    if (option == "--key-when") {
      if (!value(1) || !value(2)) {
        return Usage("--key-when needs TEXT and KEYS");
      }
      run.keys.push_back({e2e::Utf8ToCp437(value(1)), 0, e2e::UnescapeKeys(value(2)), 0});
      i += 2;
      continue;
    }
    const char* argument = value(1);
    if (!argument) {
      return Usage(option + " needs a value");
    }
    ++i;
    if (option == "--cwd") {
      run.workingDirectory = argument;
    } else if (option == "--env") {
      std::string assignment = argument;
      auto equals = assignment.find('=');
      if (equals == std::string::npos || equals == 0) {
        return Usage("--env needs NAME=VALUE");
      }
      run.environment.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
    } else if (option == "--stdin") {
      run.standardInputFile = argument;
    } else if (option == "--stdout") {
      run.standardOutputFile = argument;
    } else if (option == "--key") {
      std::string step = argument;
      auto at = step.rfind('@');
      int ms = 0;
      if (at == std::string::npos || !ParseNumber(std::string_view(step).substr(at + 1), ms)) {
        return Usage("--key needs KEYS@MS");
      }
      run.keys.push_back({"", ms, e2e::UnescapeKeys(step.substr(0, at)), 0});
    } else if (option == "--repeat") {
      if (run.keys.empty() || !ParseNumber(argument, run.keys.back().repeatMs) ||
          run.keys.back().repeatMs == 0) {
        return Usage("--repeat needs a key step before it and a count of milliseconds");
      }
    } else if (option == "--timeout") {
      if (!ParseNumber(argument, run.timeoutMs)) {
        return Usage("--timeout needs a count of milliseconds");
      }
    } else if (option == "--screen") {
      screenFile = argument;
    } else if (option == "--text") {
      textFile = argument;
    } else if (option == "--output") {
      outputFile = argument;
    } else if (option == "--status") {
      statusFile = argument;
    } else {
      return Usage("unknown option " + option);
    }
  }
  for (; i < argc; ++i) {
    run.argv.emplace_back(argv[i]);
  }
  if (run.argv.empty()) {
    return Usage("no command after --");
  }

  e2e::TerminalResult result = e2e::RunInTerminal(run);

  std::string status;
  if (result.timedOut) {
    status += "timeout\n";
  } else if (result.exitStatus) {
    status += "exit " + std::to_string(*result.exitStatus) + "\n";
  } else {
    status += "signal " + std::to_string(result.signal) + "\n";
  }
  const e2e::ScreenPosition cursor = result.screen.Cursor();
  status += "cursor " + std::to_string(cursor.row) + " " + std::to_string(cursor.column) + "\n";
  status += "cpu-us " + std::to_string(result.ownCpuNs < 0 ? -1 : result.ownCpuNs / 1000) + "\n";
  status += "bells " + std::to_string(result.bells) + "\n";
  status += "keys-sent " + std::to_string(result.stepTimesMs.size()) + "\n";

  bool written = true;
  if (!screenFile.empty()) {
    written = WriteFile(screenFile, result.screen.VideoMemory()) && written;
  }
  if (!textFile.empty()) {
    std::string text;
    for (int row = 1; row <= e2e::Screen::kRows; ++row) {
      text += e2e::Cp437ToUtf8(result.screen.RowText(row)) + "\n";
    }
    written = WriteFile(textFile, text) && written;
  }
  if (!outputFile.empty()) {
    written = WriteFile(outputFile, result.output) && written;
  }
  if (statusFile.empty()) {
    std::cout << status;
  } else {
    written = WriteFile(statusFile, status) && written;
  }
  if (!written) {
    std::cerr << "screen_capture: could not write a result file\n";
    return 1;
  }
  return 0;
}
