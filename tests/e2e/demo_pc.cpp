#include "demo_pc.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cp437.h"

namespace e2e {
namespace {

// Runs a program with arguments and no shell; its exit status, or -1.
int RunProgram(std::vector<std::string> argv) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> arguments;
    for (std::string& argument : argv) {
      arguments.push_back(argument.data());
    }
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

std::string Hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

}  // namespace

DemoPc::DemoPc() {
  char pattern[] = "/tmp/baitward_e2e.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error_ = "cannot make a folder under /tmp";
    return;
  }
  base_ = pattern;
  root_ = base_ + "/demo-pc";
  if (!std::filesystem::is_directory(BAITWARD_DEMO_PC_DIR)) {
    error_ = std::string("no demo PC at ") + BAITWARD_DEMO_PC_DIR;
    return;
  }
  if (RunProgram({"cp", "-a", BAITWARD_DEMO_PC_DIR, root_}) != 0) {
    error_ = "cannot copy the demo PC";
  }
}

DemoPc::~DemoPc() {
  if (!base_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
}

std::string DemoPc::HostPath(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

bool DemoPc::Exists(std::string_view relative) const {
  return std::filesystem::exists(HostPath(relative));
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string DemoPc::Read(std::string_view relative) const {
  return ReadHostFile(HostPath(relative));
}

void DemoPc::Write(std::string_view relative, std::string_view bytes) const {
  std::ofstream file(HostPath(relative), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << "cannot write " << relative;
}

void DemoPc::FlipByte(std::string_view relative, std::size_t offset) const {
  std::fstream file(HostPath(relative), std::ios::binary | std::ios::in | std::ios::out);
  char byte = 0;
  file.seekg(static_cast<std::streamoff>(offset));
  ASSERT_TRUE(file.get(byte)) << "no byte " << offset << " in " << relative;
  file.seekp(static_cast<std::streamoff>(offset));
  file.put(static_cast<char>(~byte));
  ASSERT_TRUE(file.good()) << "cannot change " << relative;
}

void DemoPc::Remove(std::string_view relative) const {
  ASSERT_TRUE(std::filesystem::remove(HostPath(relative))) << "no " << relative;
}

void DemoPc::Rename(std::string_view from, std::string_view to) const {
  std::filesystem::create_directories(std::filesystem::path(HostPath(to)).parent_path());
  std::filesystem::rename(HostPath(from), HostPath(to));
}

bool DemoPc::Replace(std::string_view relative, std::string_view from, std::string_view to) const {
  std::string text = Read(relative);
  std::size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    return false;
  }
  text.replace(at, from.size(), to);
  Write(relative, text);
  return true;
}

TerminalRun DemoPc::Checker(std::string_view argument) const {
  TerminalRun run;
  run.argv = {HostPath("C/GUARD/BAITWARD.EXE")};
  if (!argument.empty()) {
    run.argv.emplace_back(argument);
  }
  run.workingDirectory = HostPath("C/GUARD");
  run.environment = {{"DOSPC", root_}};
  run.timeoutMs = 20000;
  return run;
}

TerminalResult DemoPc::Create() const {
  return RunInTerminal(Checker("/CREATE"));
}

int CentreColumn(std::string_view text) {
  return (80 - static_cast<int>(text.size())) / 2;
}

void ExpectText(const Screen& screen, int row, int column, std::string_view text,
                std::uint8_t attribute) {
  const std::string shown =
      screen.RowText(row).substr(static_cast<std::size_t>(column - 1), text.size());
  EXPECT_EQ(Cp437ToUtf8(shown), Cp437ToUtf8(text)) << "row " << row << ", column " << column;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t actual = screen.CellAt(row, column + static_cast<int>(i)).Attribute();
    if (actual != attribute) {
      ADD_FAILURE() << "row " << row << ", column " << column + static_cast<int>(i)
                    << ": attribute " << Hex(actual) << ", expected " << Hex(attribute);
      return;
    }
  }
}

void ExpectCentred(const Screen& screen, int row, std::string_view text, std::uint8_t attribute) {
  ExpectText(screen, row, CentreColumn(text), text, attribute);
}

void ExpectFrame(const Screen& screen, int top, int left, int width, int bottom,
                 std::uint8_t edgeAttribute, std::string_view title, std::uint8_t titleAttribute) {
  std::string topEdge = "\xD5" + std::string(static_cast<std::size_t>(width), '\xCD') + "\xB8";
  if (title.empty()) {
    ExpectText(screen, top, left, topEdge, edgeAttribute);
  } else {
    const int titleColumn = CentreColumn(title);
    const int right = left + width + 1;
    ExpectText(screen, top, left, topEdge.substr(0, static_cast<std::size_t>(titleColumn - left)),
               edgeAttribute);
    ExpectText(screen, top, titleColumn, title, titleAttribute);
    const int afterTitle = titleColumn + static_cast<int>(title.size());
    ExpectText(screen, top, afterTitle, topEdge.substr(static_cast<std::size_t>(afterTitle - left)),
               edgeAttribute);
    EXPECT_LT(afterTitle, right);
  }
  ExpectText(screen, bottom, left,
             "\xD4" + std::string(static_cast<std::size_t>(width), '\xCD') + "\xBE", edgeAttribute);
  for (int row = top + 1; row < bottom; ++row) {
    ExpectText(screen, row, left, "\xB3", edgeAttribute);
    ExpectText(screen, row, left + width + 1, "\xB3", edgeAttribute);
  }
}

void ExpectBlank(const Screen& screen, int row, int firstColumn, int lastColumn,
                 std::uint8_t attribute) {
  ExpectText(screen, row, firstColumn,
             std::string(static_cast<std::size_t>(lastColumn - firstColumn + 1), ' '), attribute);
}

void ExpectBanner(const Screen& screen, std::string_view title) {
  ExpectFrame(screen, 1, 11, 55, 3, Attribute(15, 1), kVersionText, Attribute(11, 1));
  ExpectCentred(screen, 2, title, Attribute(15, 1));
}

}  // namespace e2e
