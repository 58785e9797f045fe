#include "check_pc.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "checks/change_alert.h"
#include "checks/current_file.h"
#include "console/console.h"
#include "host/settings_file.h"

namespace checks_test {
namespace {

constexpr std::string_view kPcIni =
    "[drives]\n"
    "C = C\n"
    "[bios]\n"
    "memory = 640\n"
    "[environment]\n"
    "COMSPEC = C:\\SHELL\\COMMAND.SH\n";

// The stand-in command processor. It runs in the host folder of the current
// directory, which is the home directory.
constexpr std::string_view kShellScript = R"(#!/bin/sh
root='@ROOT@'
line=${1#/C }
printf '%s\n' "$line" >> "$root/commands.log"
case $line in
  'DEBUG <GETBOOT.SCR >NUL')
    name=
    if [ -f GETBOOT.SCR ]; then name=$(tr -d '\r' < GETBOOT.SCR | sed -n 's/^n //p'); fi
    printf '%s\n' "$name" >> "$root/captures.log"
    if [ -f "$root/disk/$name" ]; then cp "$root/disk/$name" "$name"; fi ;;
  *'\GETPART.EXE >NUL')
    if [ -f "$root/disk/PART.SEC" ]; then cp "$root/disk/PART.SEC" PART.SEC; fi ;;
  *)
    if [ -f "$root/other.sh" ]; then . "$root/other.sh"; fi ;;
esac
exit 0
)";

constexpr std::size_t kCells = platform::kScreenRows * platform::kScreenColumns;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

void AppendBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Screen ScreenFromBytes(std::string_view bytes) {
  Screen screen;
  for (std::size_t index = 0; index < kCells && 2 * index + 1 < bytes.size(); ++index) {
    screen.cells[index] = {static_cast<std::uint8_t>(bytes[2 * index]),
                           static_cast<std::uint8_t>(bytes[2 * index + 1])};
  }
  return screen;
}

}  // namespace

const platform::Cell& Screen::CellAt(int row, int column) const {
  return cells.at(static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1));
}

std::string Screen::Bytes() const {
  std::string bytes;
  for (const platform::Cell& cell : cells) {
    bytes += static_cast<char>(cell.character);
    bytes += static_cast<char>(cell.attribute);
  }
  return bytes;
}

std::string Screen::RowText(int row) const {
  return Text(row, 1, platform::kScreenColumns);
}

std::string Screen::Text(int row, int column, int length) const {
  std::string text;
  for (int offset = 0; offset < length; ++offset) {
    text += static_cast<char>(CellAt(row, column + offset).character);
  }
  return text;
}

CheckServices::CheckServices(platform::Services* inner, std::string root)
    : FakeServices(inner), root_(std::move(root)) {}

Screen CheckServices::CurrentScreen() const {
  Screen screen;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      screen.cells[static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1)] =
          CellAt(row, column);
    }
  }
  screen.cursorRow = CursorRow();
  screen.cursorColumn = CursorColumn();
  return screen;
}

platform::DosResult<std::uint8_t> CheckServices::Execute(std::string_view program,
                                                         std::string_view tail) {
  // Kept on disk, so that a death test's parent sees it too.
  AppendBytes(root_ + "/screens.bin", CurrentScreen().Bytes());
  return FakeServices::Execute(program, tail);
}

CheckPc::CheckPc(std::string_view startDir) : temp_(kPcIni) {
  std::string script(kShellScript);
  script.replace(script.find("@ROOT@"), 6, temp_.Root());
  temp_.WriteHostFile("C/SHELL/COMMAND.SH", script);
  ::chmod(temp_.HostPath("C/SHELL/COMMAND.SH").c_str(), 0755);
  temp_.WriteHostFile("C/DOS/.keep", "");
  inner_ = temp_.Start(startDir);
  pc_ = std::make_unique<CheckServices>(inner_.get(), temp_.Root());
  pc_->standardInputIsConsole = false;
  pc_->standardOutputIsConsole = false;
  pc_->onExit = [root = temp_.Root()](const testsupport::FakeServices& services,
                                      std::uint8_t status) {
    const auto& checkServices = static_cast<const CheckServices&>(services);
    const Screen screen = checkServices.CurrentScreen();
    std::ostringstream out;
    out << static_cast<int>(status) << ' ' << screen.cursorRow << ' ' << screen.cursorColumn << '\n'
        << screen.Bytes() << services.StandardOutput();
    std::ofstream(root + "/end-of-run.bin", std::ios::binary | std::ios::trunc) << out.str();
  };

  host::settings = host::Settings{};
  host::settings.homeDir = "C:\\GUARD";
  host::settings.shellDir = "C:\\DOS";
  host::settings.topDrive = 1;
  host::settings.memoryKb = 640;
  for (int entry = 1; entry <= 5; ++entry) {
    host::settings.bait[static_cast<std::size_t>(entry - 1)].name =
        "BAIT" + std::to_string(entry) + ".COM";
  }
  checks::ChangeCode = 0;
  checks::changeCount = 0;
  checks::currentFile.clear();
  console::state = console::ConsoleState{};
}

void CheckPc::WriteHome(std::string_view name, std::string_view bytes) const {
  temp_.WriteHostFile("C/GUARD/" + std::string(name), bytes);
}

std::string CheckPc::ReadHome(std::string_view name) const {
  return temp_.ReadHostFile("C/GUARD/" + std::string(name));
}

bool CheckPc::HomeHas(std::string_view name) const {
  return temp_.HostFileExists("C/GUARD/" + std::string(name));
}

void CheckPc::WriteDisk(std::string_view captureName, std::string_view bytes) const {
  temp_.WriteHostFile("disk/" + std::string(captureName), bytes);
}

void CheckPc::OnOtherCommand(std::string_view shellLines) const {
  temp_.WriteHostFile("other.sh", shellLines);
}

void CheckPc::LeaveEarlierScreen() {
  for (int column = 0; column < platform::kScreenColumns; ++column) {
    pc_->PutCell(19, column, {'=', 0x1F});
  }
}

std::vector<std::string> CheckPc::Commands() const {
  return ReadLines(temp_.HostPath("commands.log"));
}

std::vector<std::string> CheckPc::DebugCaptures() const {
  return ReadLines(temp_.HostPath("captures.log"));
}

std::vector<Screen> CheckPc::ScreensAtCommands() const {
  const std::string bytes = ReadBytes(temp_.HostPath("screens.bin"));
  std::vector<Screen> screens;
  for (std::size_t start = 0; start + 2 * kCells <= bytes.size(); start += 2 * kCells) {
    screens.push_back(ScreenFromBytes(std::string_view(bytes).substr(start, 2 * kCells)));
  }
  return screens;
}

EndOfRun CheckPc::ReadEndOfRun() const {
  const std::string bytes = ReadBytes(temp_.HostPath("end-of-run.bin"));
  EndOfRun end;
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string::npos || bytes.size() < lineEnd + 1 + 2 * kCells) {
    return end;
  }
  std::istringstream header(bytes.substr(0, lineEnd));
  int row = 0;
  int column = 0;
  header >> end.status >> row >> column;
  end.screen = ScreenFromBytes(std::string_view(bytes).substr(lineEnd + 1, 2 * kCells));
  end.screen.cursorRow = row;
  end.screen.cursorColumn = column;
  end.standardOutput = bytes.substr(lineEnd + 1 + 2 * kCells);
  return end;
}

std::string Pattern(std::size_t length, int seed) {
  std::string bytes(length, '\0');
  for (std::size_t index = 0; index < length; ++index) {
    bytes[index] = static_cast<char>((index * 7 + static_cast<std::size_t>(seed) * 31 + 1) & 0xFF);
  }
  return bytes;
}

}  // namespace checks_test

namespace checks_test {

std::string Placed(int column, std::string_view text) {
  std::string row(platform::kScreenColumns, ' ');
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row.substr(0, platform::kScreenColumns);
}

void ExpectFrame(const Screen& screen, int top, int left, int right, int bottom,
                 std::uint8_t attribute, int textRow) {
  SCOPED_TRACE(testing::Message() << "frame at row " << top << ", column " << left);
  const auto expectCell = [&](int row, int column, std::uint8_t character) {
    EXPECT_EQ(screen.CellAt(row, column).character, character)
        << "row " << row << ", column " << column;
    EXPECT_EQ(screen.CellAt(row, column).attribute, attribute)
        << "row " << row << ", column " << column;
  };
  expectCell(top, left, 213);
  expectCell(top, right, 184);
  expectCell(bottom, left, 212);
  expectCell(bottom, right, 190);
  for (int column = left + 1; column < right; ++column) {
    expectCell(bottom, column, 205);
    EXPECT_EQ(screen.CellAt(top, column).attribute, attribute) << "column " << column;
  }
  for (int row = top + 1; row < bottom; ++row) {
    expectCell(row, left, 179);
    expectCell(row, right, 179);
    for (int column = left + 1; column < right && row != textRow; ++column) {
      EXPECT_EQ(screen.CellAt(row, column).attribute, attribute)
          << "row " << row << ", column " << column;
    }
  }
}

}  // namespace checks_test
