// The error report of BAITWARD.EXE on a broken FILELIST.INI, with the
// terminal as standard input and output and with either redirected.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "demo_pc.h"
#include "support/case_name.h"

namespace e2e {
namespace {

enum class Breakage { kMissing, kOverflow, kTruncated, kEmpty };

struct ReportCase {
  const char* name;
  Breakage breakage;
  const char* message;
  bool inputFromFile = false;
  bool outputToFile = false;
  // The line on standard error (the terminal here), once the run is over.
  const char* errorLine;
};

std::ostream& operator<<(std::ostream& out, const ReportCase& c) {
  return out << c.name;
}

constexpr ReportCase kCases[] = {
    {.name = "MissingOnTerminal",
     .breakage = Breakage::kMissing,
     .message = "File not found",
     .errorLine = "BAITWARD.EXE: C:\\GUARD\\FILELIST.INI: File not found"},
    {.name = "OverflowOnTerminal",
     .breakage = Breakage::kOverflow,
     .message = "Overflow",
     .errorLine = "BAITWARD.EXE: C:\\GUARD\\FILELIST.INI: Overflow"},
    {.name = "TruncatedOnTerminal",
     .breakage = Breakage::kTruncated,
     .message = "Input past end of file",
     .errorLine = "BAITWARD.EXE: C:\\GUARD\\FILELIST.INI: Input past end of file"},
    {.name = "MissingRedirected",
     .breakage = Breakage::kMissing,
     .message = "File not found",
     .inputFromFile = true,
     .outputToFile = true,
     .errorLine = "BAITWARD.EXE: C:\\GUARD\\FILELIST.INI: File not found"},
    {.name = "OverflowOutputRedirected",
     .breakage = Breakage::kOverflow,
     .message = "Overflow",
     .outputToFile = true,
     .errorLine = "BAITWARD.EXE: C:\\GUARD\\FILELIST.INI: Overflow"},
    {.name = "TruncatedInputRedirected",
     .breakage = Breakage::kTruncated,
     .message = "Input past end of file",
     .inputFromFile = true,
     .errorLine = "BAITWARD.EXE: C:\\GUARD\\FILELIST.INI: Input past end of file"},
    {.name = "EmptyOnTerminal",
     .breakage = Breakage::kEmpty,
     .message = "Input past end of file",
     .errorLine = "BAITWARD.EXE: C:\\GUARD\\FILELIST.INI: Input past end of file"},
};

constexpr const char* kHitAnyKey = "Hit any key to return to system";

void Break(const DemoPc& pc, Breakage breakage) {
  const std::string settings = "C/GUARD/FILELIST.INI";
  switch (breakage) {
    case Breakage::kMissing:
      pc.Remove(settings);
      break;
    case Breakage::kOverflow:
      ASSERT_TRUE(pc.Replace(settings, "\r\n640\r\n", "\r\n40000\r\n"));
      break;
    case Breakage::kEmpty:
      pc.Write(settings, "");
      break;
    case Breakage::kTruncated: {
      // The last record loses its last size.
      std::string text = pc.Read(settings);
      text.resize(text.rfind(','));
      pc.Write(settings, text);
      break;
    }
  }
}

// The report line: the message, then where it failed.
std::regex ReportLine(const std::string& message) {
  return std::regex(message + " in module .{8} at address [0-9A-F]{4}:[0-9A-F]{4}");
}

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ErrorReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReport, ShowsTheMessageAndEndsWith255) {
  const ReportCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  Break(pc, c.breakage);
  TerminalRun run = pc.Checker();
  if (c.inputFromFile) {
    pc.Write("input.txt", "x");
    run.standardInputFile = pc.HostPath("input.txt");
  }
  if (c.outputToFile) {
    run.standardOutputFile = pc.HostPath("output.txt");
  }
  const bool waits = !c.inputFromFile && !c.outputToFile;
  if (waits) {
    // The report throws away keys typed before it waits, so the key is sent
    // until it is taken.
    run.keys = {{kHitAnyKey, 0, "x", 200}};
  }
  run.timeoutMs = 10000;
  const TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 255) << result.Describe();
  SCOPED_TRACE(result.Describe());
  const Screen& screen = result.screen;

  if (c.outputToFile) {
    const std::string output = pc.Read("output.txt");
    EXPECT_TRUE(std::regex_match(output, std::regex("\r\n" + std::string(c.message) +
                                                    " in module .{8} at address "
                                                    "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << output;
    // The terminal holds only the line of standard error.
    EXPECT_EQ(TrimRight(screen.RowText(1)), c.errorLine);
    for (int row = 2; row <= 24; ++row) {
      ExpectBlank(screen, row, 1, 80, Attribute(7, 0));
    }
  } else {
    // Written at the cursor, which the cleared screen left at row 1.
    EXPECT_TRUE(std::regex_match(TrimRight(screen.RowText(2)), ReportLine(c.message)))
        << screen.RowText(2);
    EXPECT_EQ(TrimRight(screen.RowText(1)), "");
  }
  if (waits) {
    EXPECT_EQ(TrimRight(screen.RowText(4)), kHitAnyKey);
    EXPECT_EQ(result.stepTimesMs.size(), 1u) << "ended before it asked for a key";
    // Standard error's line comes after the key, below the report.
    EXPECT_EQ(TrimRight(screen.RowText(5)), c.errorLine);
    EXPECT_EQ(screen.Cursor(), (ScreenPosition{6, 1}));
  } else {
    EXPECT_EQ(result.output.find(kHitAnyKey), std::string::npos);
    EXPECT_FALSE(screen.Shows(kHitAnyKey));
  }
  if (!waits && !c.outputToFile) {
    EXPECT_TRUE(screen.Shows(c.errorLine));
  }
}

INSTANTIATE_TEST_SUITE_P(BrokenSettings, ErrorReport, testing::ValuesIn(kCases),
                         testsupport::CaseName());

TEST(ErrorReportKeyWait, WaitsUntilAKeyIsPressed) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  Break(pc, Breakage::kMissing);
  TerminalRun run = pc.Checker();
  run.timeoutMs = 1500;
  const TerminalResult result = RunInTerminal(run);
  EXPECT_TRUE(result.timedOut) << result.Describe();
  EXPECT_TRUE(result.screen.Shows(kHitAnyKey)) << result.Describe();
}

}  // namespace
}  // namespace e2e
