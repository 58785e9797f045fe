#pragma once

// The PCs the console suite runs on: the test fake, and the POSIX platform
// over a temporary PC folder, so that the fake cannot drift from the real
// thing. Each test starts with a fresh console state.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>

#include "console/console.h"
#include "driver/version_text.h"
#include "platform/platform.h"
#include "support/fake_services.h"
#include "support/temp_pc.h"

namespace console_test {

enum class PcKind { kFake, kPosix };

inline std::ostream& operator<<(std::ostream& out, PcKind kind) {
  switch (kind) {
    case PcKind::kFake:
      return out << "Fake";
    case PcKind::kPosix:
      return out << "Posix";
  }
  return out;
}

inline std::string PcName(const testing::TestParamInfo<PcKind>& info) {
  return testing::PrintToString(info.param);
}

class ScreenPcTest : public testing::TestWithParam<PcKind> {
 protected:
  void SetUp() override {
    console::state = {};
    driver::versionText = driver::kVersionText;
    if (GetParam() == PcKind::kFake) {
      fake_ = std::make_unique<testsupport::FakeServices>();
      pc_ = fake_.get();
    } else {
      folder_ = std::make_unique<testsupport::TempPc>();
      posix_ = folder_->Start();
      pc_ = posix_.get();
    }
  }

  platform::Services& pc() { return *pc_; }
  // The fake, when this run uses it; checks of what only the fake records.
  testsupport::FakeServices* fake() { return fake_.get(); }

  // 1-based, read back through the platform.
  platform::Cell CellAt(int row, int column) { return pc_->GetCell(row - 1, column - 1); }
  std::string RowText(int row) {
    std::string text;
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      text += static_cast<char>(CellAt(row, column).character);
    }
    return text;
  }
  std::string RowAttributes(int row) {
    std::string attributes;
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      attributes += static_cast<char>(CellAt(row, column).attribute);
    }
    return attributes;
  }

  // Fills every cell with a pattern that no console call writes, so that a
  // test can tell which cells a call touched.
  void PaintScreen() {
    for (int row = 0; row < platform::kScreenRows; ++row) {
      for (int column = 0; column < platform::kScreenColumns; ++column) {
        pc_->PutCell(row, column, Painted(row + 1, column + 1));
      }
    }
  }
  static platform::Cell Painted(int row, int column) {
    return {static_cast<std::uint8_t>('a' + (row + column) % 26), 0x5A};
  }
  void ExpectPainted(int row, int column) {
    const platform::Cell cell = CellAt(row, column);
    EXPECT_EQ(cell.character, Painted(row, column).character) << row << "," << column;
    EXPECT_EQ(cell.attribute, Painted(row, column).attribute) << row << "," << column;
  }
  // The console's cursor, and on the fake also the cursor it shows.
  void ExpectCursor(int row, int column) {
    EXPECT_EQ(console::state.row, row);
    EXPECT_EQ(console::state.column, column);
    if (fake_) {
      EXPECT_EQ(fake_->CursorRow(), row);
      EXPECT_EQ(fake_->CursorColumn(), column);
    }
  }
  void ExpectRowsPainted(int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        ExpectPainted(row, column);
      }
    }
  }

  // In a death test's child: what the run wrote to standard output (kept by
  // the fake, written by the POSIX PC) reaches standard error, where
  // EXPECT_EXIT matches it.
  void ReportOutputOnExit() {
    ::dup2(2, 1);
    if (fake_) {
      fake_->onExit = [](const testsupport::FakeServices& fake, std::uint8_t) {
        const std::string& out = fake.StandardOutput();
        [[maybe_unused]] auto written = ::write(2, out.data(), out.size());
      };
    }
  }

 private:
  std::unique_ptr<testsupport::FakeServices> fake_;
  std::unique_ptr<testsupport::TempPc> folder_;
  std::unique_ptr<platform::Services> posix_;
  platform::Services* pc_ = nullptr;
};

#define INSTANTIATE_ON_EVERY_PC(Suite)                                                            \
  INSTANTIATE_TEST_SUITE_P(                                                                       \
      EveryPc, Suite, testing::Values(console_test::PcKind::kFake, console_test::PcKind::kPosix), \
      console_test::PcName)

}  // namespace console_test
