#pragma once

// The PC of the file operations' tests: drives C and D, started in C:\,
// through the fault injector, and the report it shows.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/faulty_services.h"
#include "support/temp_pc.h"

namespace host {

// The error report as FaultyServices shows it on standard error, followed
// by the number of handles left open when the run ended.
inline std::string Report(std::string_view message) {
  return "\r\n" + std::string(message) +
         " in module BAITWARD at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\n\\[open handles: 0\\]";
}

inline std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  }
  return bytes;
}

// A PC with drives C and D, started in C:\, through the fault injector.
class FileOperationsTest : public testing::Test {
 protected:
  FileOperationsTest() : inner_(pc_.Start("C:\\")), services_(*inner_) {}

  void MakeReadOnly(std::string_view relative) {
    ASSERT_EQ(chmod(pc_.HostPath(relative).c_str(), 0444), 0);
  }

  testsupport::TempPc pc_;
  std::unique_ptr<platform::Services> inner_;
  testsupport::FaultyServices services_;
};

}  // namespace host
