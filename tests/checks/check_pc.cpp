#include "check_pc.h"

#include <fstream>
#include <sstream>

#include "host/settings_file.h"

namespace checks_test {
namespace {

constexpr std::size_t kScreenBytes = 2 * ScreenSnapshot::kCells;

void AppendBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

CheckServices::CheckServices(platform::Services* inner, std::string root)
    : FakeServices(inner), root_(std::move(root)) {}

ScreenSnapshot CheckServices::CurrentScreen() const {
  ScreenSnapshot screen;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      screen.CellAt(row, column) = CellAt(row, column);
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
  const platform::DosResult<std::uint8_t> ran = FakeServices::Execute(program, tail);
  if (afterCommand) {
    afterCommand(*this);
  }
  return ran;
}

void CheckServices::FailureConcerns(std::string_view path) {
  AppendBytes(root_ + "/concerns.log", std::string(path) + "\n");
  FakeServices::FailureConcerns(path);
}

CheckPc::CheckPc(std::string_view startDir) {
  inner_ = folder().Start(startDir);
  pc_ = std::make_unique<CheckServices>(inner_.get(), folder().Root());
  pc_->standardInputIsConsole = false;
  pc_->standardOutputIsConsole = false;
  pc_->onExit = [root = folder().Root()](const testsupport::FakeServices& services,
                                         std::uint8_t status) {
    const auto& checkServices = static_cast<const CheckServices&>(services);
    const ScreenSnapshot screen = checkServices.CurrentScreen();
    std::ostringstream out;
    out << static_cast<int>(status) << ' ' << screen.cursorRow << ' ' << screen.cursorColumn << '\n'
        << screen.Bytes() << services.StandardOutput();
    std::ofstream(root + "/end-of-run.bin", std::ios::binary | std::ios::trunc) << out.str();
  };
}

void CheckPc::RecordBaitImages() const {
  std::string entries;
  for (std::size_t entry = 0; entry < host::settings.bait.size(); ++entry) {
    const std::string& name = host::settings.bait[entry].name;
    WriteHome("FILEIMG" + std::to_string(entry + 1) + ".CHK", ReadHome(name));
    entries += HomeEntry(name);
  }
  WriteHome("FILECHK3.CHK", entries);
}

void CheckPc::WriteCleanBaits() const {
  std::string heads;
  std::string tails;
  for (std::size_t entry = 0; entry < host::settings.bait.size(); ++entry) {
    const std::string bait = Pattern(64, static_cast<int>(entry) + 1);
    WriteHome(host::settings.bait[entry].name, bait);
    host::settings.bait[entry].size = 64;
    heads += bait.substr(0, 32);
    tails += bait.substr(32);
  }
  WriteHome("FILECHK1.CHK", heads);
  WriteHome("FILECHK2.CHK", tails);
  RecordBaitImages();
}

void CheckPc::LeaveEarlierScreen() {
  for (int column = 0; column < platform::kScreenColumns; ++column) {
    pc_->PutCell(19, column, {'=', 0x1F});
  }
}

std::vector<ScreenSnapshot> CheckPc::ScreensAtCommands() const {
  const std::string bytes = folder().ReadHostFile("screens.bin");
  std::vector<ScreenSnapshot> screens;
  for (std::size_t start = 0; start + kScreenBytes <= bytes.size(); start += kScreenBytes) {
    screens.push_back(
        ScreenSnapshot::FromBytes(std::string_view(bytes).substr(start, kScreenBytes)));
  }
  return screens;
}

std::string CheckPc::FailureConcerns() const {
  return folder().ReadHostFile("concerns.log");
}

EndOfRun CheckPc::ReadEndOfRun() const {
  const std::string bytes = folder().ReadHostFile("end-of-run.bin");
  EndOfRun end;
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string::npos || bytes.size() < lineEnd + 1 + kScreenBytes) {
    return end;
  }
  std::istringstream header(bytes.substr(0, lineEnd));
  int row = 0;
  int column = 0;
  header >> end.status >> row >> column;
  end.screen = ScreenSnapshot::FromBytes(std::string_view(bytes).substr(lineEnd + 1, kScreenBytes));
  end.screen.cursorRow = row;
  end.screen.cursorColumn = column;
  end.standardOutput = bytes.substr(lineEnd + 1 + kScreenBytes);
  return end;
}

std::string Placed(int column, std::string_view text) {
  std::string row(platform::kScreenColumns, ' ');
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row.substr(0, platform::kScreenColumns);
}

void ExpectFrame(const ScreenSnapshot& screen, int top, int left, int right, int bottom,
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
