#include "host/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "host/error_report.h"
#include "support/faulty_services.h"
#include "support/temp_pc.h"

namespace host {
namespace {

constexpr std::string_view kUsualLayout =
    "C:\\GUARD\r\n"
    "C:\\DOS\r\n"
    "2\r\n"
    "640\r\n"
    "BAIT1.COM,999\r\n"
    "BAIT2.COM,1234\r\n"
    "BAIT3.EXE,2000\r\n"
    "BAIT4.COM,17\r\n"
    "BAIT5.EXE,32767\r\n";

Settings UsualSettings() {
  Settings s;
  s.homeDir = "C:\\GUARD";
  s.shellDir = "C:\\DOS";
  s.topDrive = 2;
  s.memoryKb = 640;
  s.bait = {{{"BAIT1.COM", 999},
             {"BAIT2.COM", 1234},
             {"BAIT3.EXE", 2000},
             {"BAIT4.COM", 17},
             {"BAIT5.EXE", 32767}}};
  return s;
}

void ExpectSettings(const Settings& actual, const Settings& expected) {
  EXPECT_EQ(actual.homeDir, expected.homeDir);
  EXPECT_EQ(actual.shellDir, expected.shellDir);
  EXPECT_EQ(actual.topDrive, expected.topDrive);
  EXPECT_EQ(actual.memoryKb, expected.memoryKb);
  for (std::size_t i = 0; i < expected.bait.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "bait " << i + 1);
    EXPECT_EQ(actual.bait[i].name, expected.bait[i].name);
    EXPECT_EQ(actual.bait[i].size, expected.bait[i].size);
  }
}

std::string WithoutLastLineEnd(std::string_view text) {
  return std::string(text.substr(0, text.size() - 2));
}

struct LayoutCase {
  const char* name;
  std::string content;
};

TEST(ParseSettings, ReadsEveryLayoutOfOneRecordAlike) {
  const LayoutCase cases[] = {
      {"usual layout", std::string(kUsualLayout)},
      {"Ctrl-Z after the last line end", std::string(kUsualLayout) + "\x1A"},
      {"anything after a Ctrl-Z", std::string(kUsualLayout) + "\x1A\r\nJUNK,,\r\n"},
      {"last line without its line end", WithoutLastLineEnd(kUsualLayout)},
      {"twelve fields on a line, then two",
       "C:\\GUARD,C:\\DOS,2,640,BAIT1.COM,999,BAIT2.COM,1234,BAIT3.EXE,2000,BAIT4.COM,17\r\n"
       "BAIT5.EXE,32767\r\n"},
      {"blanks around fields",
       "  C:\\GUARD   \r\n \"C:\\DOS\"  \r\n 2 \r\n  640\r\nBAIT1.COM, 999\r\n"
       "BAIT2.COM,1234   \r\nBAIT3.EXE ,2000\r\nBAIT4.COM,17\r\nBAIT5.EXE,32767\r\n"},
      {"numbers with signs and leading zeros",
       "C:\\GUARD\r\nC:\\DOS\r\n+2\r\n0640\r\nBAIT1.COM,+999\r\nBAIT2.COM,001234\r\n"
       "BAIT3.EXE,2000\r\nBAIT4.COM,17\r\nBAIT5.EXE,32767\r\n"},
      {"line feeds alone as line ends",
       "C:\\GUARD\nC:\\DOS\n2\n640\nBAIT1.COM,999\nBAIT2.COM,1234\nBAIT3.EXE,2000\n"
       "BAIT4.COM,17\nBAIT5.EXE,32767\n"},
      {"line feeds alone and blanks before them",
       "C:\\GUARD  \n\"C:\\DOS\" \n2 \n640\nBAIT1.COM, 999 \nBAIT2.COM,1234\n"
       "BAIT3.EXE,2000\r\nBAIT4.COM,17\nBAIT5.EXE,32767"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedSettings parsed = ParseSettings(c.content);
    EXPECT_EQ(parsed.error, "");
    ExpectSettings(parsed.record, UsualSettings());
  }
}

TEST(ParseSettings, TheLastOfTwoRecordsCounts) {
  const std::string content =
      "C:\\OLD\r\nC:\\OLDDOS\r\n1\r\n512\r\nA.COM,1\r\nB.COM,2\r\nC.COM,3\r\nD.COM,4\r\nE.COM,"
      "5\r\n" +
      std::string(kUsualLayout);
  const ParsedSettings parsed = ParseSettings(content);
  EXPECT_EQ(parsed.error, "");
  ExpectSettings(parsed.record, UsualSettings());
}

TEST(ParseSettings, QuotedDirectoryKeepsItsComma) {
  const ParsedSettings parsed =
      ParseSettings("\"C:\\MY,DIR\"\r\nC:\\DOS\r\n2\r\n640\r\nA,1\r\nB,2\r\nC,3\r\nD,4\r\nE,5\r\n");
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.record.homeDir, "C:\\MY,DIR");
  EXPECT_EQ(parsed.record.shellDir, "C:\\DOS");
}

TEST(ParseSettings, ACommaEndingABaitLineShiftsLaterFieldsAndFails) {
  // BAIT1's size ends at the comma; the line end closes an empty field that
  // becomes BAIT2's name, and BAIT2.COM is then read where a size belongs.
  const ParsedSettings parsed = ParseSettings(
      "C:\\GUARD\r\nC:\\DOS\r\n2\r\n640\r\nBAIT1.COM,999,\r\nBAIT2.COM,1234\r\n"
      "BAIT3.EXE,2000\r\nBAIT4.COM,17\r\nBAIT5.EXE,32767\r\n");
  EXPECT_EQ(parsed.error, kIllegalFunctionCall);
  EXPECT_EQ(parsed.record.bait[0].name, "BAIT1.COM");
  EXPECT_EQ(parsed.record.bait[0].size, 999);
  EXPECT_EQ(parsed.record.bait[1].name, "");
  EXPECT_EQ(parsed.record.bait[1].size, 0);
}

TEST(ParseSettings, NothingToReadFails) {
  for (const std::string_view content : {std::string_view(""), std::string_view("\x1A"),
                                         std::string_view("\x1A"
                                                          "C:\\GUARD\r\n")}) {
    SCOPED_TRACE(testing::Message() << "content \"" << content << "\"");
    const ParsedSettings parsed = ParseSettings(content);
    EXPECT_EQ(parsed.error, kInputPastEndOfFile);
    ExpectSettings(parsed.record, Settings{});
  }
}

struct ErrorCase {
  const char* name;
  std::string content;
  std::string_view message;
};

TEST(ParseSettings, FailsWithTheReportsMessage) {
  const std::string usual(kUsualLayout);
  const ErrorCase cases[] = {
      {"last record lacks its last size",
       usual.substr(0, usual.size() - std::string_view("32767\r\n").size()), kInputPastEndOfFile},
      {"one empty line after the last record", usual + "\r\n", kInputPastEndOfFile},
      {"blanks after the last record", usual + "   ", kInputPastEndOfFile},
      {"a line feed after the last record", usual + "\n", kInputPastEndOfFile},
      {"size of 40000", "C:\\G\r\nC:\\D\r\n2\r\n640\r\nA,40000\r\n", kOverflow},
      {"memory size of -40000", "C:\\G\r\nC:\\D\r\n2\r\n-40000\r\n", kOverflow},
      {"overflow in a second, incomplete record", usual + "X\r\nY\r\n99999\r\n", kOverflow},
      {"drive code a word", "C:\\G\r\nC:\\D\r\none\r\n640\r\n", kIllegalFunctionCall},
      {"drive code a tab before its digit", "C:\\G\r\nC:\\D\r\n\t2\r\n640\r\n",
       kIllegalFunctionCall},
      {"drive code a fraction", "C:\\G\r\nC:\\D\r\n0.5\r\n640\r\n", kIllegalFunctionCall},
      {"drive code a negative fraction", "C:\\G\r\nC:\\D\r\n-0.4\r\n640\r\n", kIllegalFunctionCall},
      {"memory size empty", "C:\\G\r\nC:\\D\r\n2\r\n\r\nA,1\r\n", kIllegalFunctionCall},
      {"memory size with a unit", "C:\\G\r\nC:\\D\r\n2\r\n640K\r\n", kIllegalFunctionCall},
      {"memory size negative", "C:\\G\r\nC:\\D\r\n2\r\n-640\r\n", kIllegalFunctionCall},
      {"size in hexadecimal", "C:\\G\r\nC:\\D\r\n2\r\n640\r\nA,&H10\r\n", kIllegalFunctionCall},
      {"size with an exponent", "C:\\G\r\nC:\\D\r\n2\r\n640\r\nA,1E3\r\n", kIllegalFunctionCall},
      {"size negative", "C:\\G\r\nC:\\D\r\n2\r\n640\r\nA,-1\r\n", kIllegalFunctionCall},
      // A bad field fails even in a record that a later one would replace.
      {"drive code a word in the first of two records",
       "C:\\G\r\nC:\\D\r\nabc\r\n640\r\nA,1\r\nB,1\r\nC,1\r\nD,1\r\nE,1\r\n" + usual,
       kIllegalFunctionCall},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseSettings(c.content).error, c.message);
  }
}

// ReadSettings over a real PC folder: the file of the current directory, the
// screen cleared first, every failure through the error report.
class ReadSettingsTest : public testing::Test {
 protected:
  void SetUp() override { settings = Settings{}; }
  testsupport::TempPc pc_;
};

TEST_F(ReadSettingsTest, ReadsTheFileOfTheCurrentDirectory) {
  pc_.WriteHostFile("C/GUARD/FILELIST.INI", kUsualLayout);
  pc_.WriteHostFile("C/FILELIST.INI", "C:\\WRONG\r\n");
  const std::unique_ptr<platform::Services> services = pc_.Start("C:\\GUARD");
  services->PutCell(3, 10, platform::Cell{'X', 0x1F});
  ReadSettings(*services, console::ClearScreen);
  ExpectSettings(settings, UsualSettings());
  EXPECT_EQ(services->GetCell(3, 10).character, ' ');
}

std::string ManyRecordsThenTheUsualOne() {
  std::string content;
  for (int i = 0; i < 200; ++i) {
    content += "C:\\OLD\r\nC:\\D\r\n1\r\n1\r\nA,1\r\nB,2\r\nC,3\r\nD,4\r\nE,5\r\n";
  }
  return content + std::string(kUsualLayout);
}

TEST_F(ReadSettingsTest, ReadsTheUsualRecordFromLongFiles) {
  const LayoutCase cases[] = {
      {"longer than one read request", ManyRecordsThenTheUsualOne()},
      // Nothing after the first Ctrl-Z is read, however much there is.
      {"a Ctrl-Z, then more than 64 KB",
       std::string(kUsualLayout) + "\x1A" + std::string(70000, 'X') + "\r\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempPc pc;
    pc.WriteHostFile("C/FILELIST.INI", c.content);
    const std::unique_ptr<platform::Services> services = pc.Start("C:\\");
    settings = Settings{};
    ReadSettings(*services, console::ClearScreen);
    ExpectSettings(settings, UsualSettings());
  }
}

const char kReportTail[] = " in module BAITWARD at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";

struct FailureCase {
  const char* name;
  const char* content;  // nullptr: no FILELIST.INI
  const char* message;
  // The file the platform's error line names, as a pattern.
  const char* named = "C:\\\\FILELIST\\.INI";
};

constexpr FailureCase kFailureCases[] = {
    {"missing file", nullptr, "File not found"},
    {"incomplete record", "C:\\GUARD\r\nC:\\DOS\r\n2\r\n", "Input past end of file"},
    {"number too large", "C:\\GUARD\r\nC:\\DOS\r\n2\r\n65536\r\n", "Overflow"},
    // A drive code outside 0 to 4 would protect no drive and say nothing.
    {"drive code above F:", "C:\\G\r\nC:\\D\r\n5\r\n640\r\nA,1\r\nB,1\r\nC,1\r\nD,1\r\nE,1\r\n",
     "Illegal function call"},
    {"drive code below none", "C:\\G\r\nC:\\D\r\n-1\r\n640\r\nA,1\r\nB,1\r\nC,1\r\nD,1\r\nE,1\r\n",
     "Illegal function call"},
    // No record: no home directory, no bait to check.
    {"empty file", "", "Input past end of file"},
    {"only a Ctrl-Z", "\x1A", "Input past end of file"},
    // A bait named after a device would read and run the device.
    {"bait named NUL", "C:\\G\r\nC:\\D\r\n1\r\n640\r\nA,1\r\nNUL,1\r\nC,1\r\nD,1\r\nE,1\r\n",
     "Bad file name", "C:\\\\G\\\\NUL"},
    {"bait named after a device, in lower case with an extension",
     "C:\\G\r\nC:\\D\r\n1\r\n640\r\nA,1\r\nB,1\r\nC,1\r\nD,1\r\ncom1.com,1\r\n", "Bad file name",
     "C:\\\\G\\\\com1\\.com"},
    // The exposure makes, renames and deletes a scratch bait of its own: a
    // bait under either of its names would be deleted.
    {"bait named as the scratch bait",
     "C:\\G\r\nC:\\D\r\n1\r\n640\r\nBAIT0.COM,1\r\nB,1\r\nC,1\r\nD,1\r\nE,1\r\n", "Bad file name",
     "C:\\\\G\\\\BAIT0\\.COM"},
    {"bait named as the renamed scratch bait, in lower case",
     "C:\\G\r\nC:\\D\r\n1\r\n640\r\nA,1\r\nB,1\r\nbait0.exe,1\r\nD,1\r\nE,1\r\n", "Bad file name",
     "C:\\\\G\\\\bait0\\.exe"},
    // DOS cuts an extension to three characters.
    {"bait whose extension DOS cuts to the scratch bait's",
     "C:\\G\r\nC:\\D\r\n1\r\n640\r\nA,1\r\nB,1\r\nC,1\r\nD,1\r\nBAIT0.COMX,1\r\n", "Bad file name",
     "C:\\\\G\\\\BAIT0\\.COMX"},
};

TEST_F(ReadSettingsTest, FailuresEndTheRunWithTheReport) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.name);
    testsupport::TempPc pc;
    if (c.content) {
      pc.WriteHostFile("C/FILELIST.INI", c.content);
    }
    const std::unique_ptr<platform::Services> inner = pc.Start("C:\\");
    testsupport::FaultyServices services(*inner);
    EXPECT_EXIT(ReadSettings(services, console::ClearScreen), testing::ExitedWithCode(255),
                std::string("\r\n") + c.message + kReportTail +
                    "\n\\[open handles: 0\\].*: " + c.named + ": " + c.message);
  }
}

// A settings file of gigabytes (here a sparse one of 3 GB, all zero bytes) is
// not read into memory to its end: past 64 KB the run ends in the report.
TEST_F(ReadSettingsTest, AHugeFileEndsInTheReportWithoutFillingMemory) {
  pc_.WriteHostFile("C/FILELIST.INI", "");
  ASSERT_EQ(::truncate(pc_.HostPath("C/FILELIST.INI").c_str(), 3LL << 30), 0);
  const std::unique_ptr<platform::Services> inner = pc_.Start("C:\\");
  testsupport::FaultyServices services(*inner);
  EXPECT_EXIT(ReadSettings(services, console::ClearScreen), testing::ExitedWithCode(255),
              std::string("\r\nOut of string space") + kReportTail + "\n\\[open handles: 0\\]");
}

TEST_F(ReadSettingsTest, ARefusedOpeningFailsAsAnyOpening) {
  pc_.WriteHostFile("C/GUARD/FILELIST.INI/X", "a directory of that name");
  const std::unique_ptr<platform::Services> inner = pc_.Start("C:\\GUARD");
  testsupport::FaultyServices services(*inner);
  EXPECT_EXIT(ReadSettings(services, console::ClearScreen), testing::ExitedWithCode(255),
              std::string("\r\nPath/File access error") + kReportTail);

  pc_.WriteHostFile("C/FILELIST.INI", kUsualLayout);
  const std::unique_ptr<platform::Services> innerShared = pc_.Start("C:\\");
  testsupport::FaultyServices shared(*innerShared);
  shared.InjectSharingViolation(testsupport::FaultyServices::Call::kOpen);
  EXPECT_EXIT(ReadSettings(shared, console::ClearScreen), testing::ExitedWithCode(255),
              std::string("\r\nPermission denied") + kReportTail);
}

TEST_F(ReadSettingsTest, AFailingReadClosesTheFileFirst) {
  pc_.WriteHostFile("C/FILELIST.INI", kUsualLayout);
  const std::unique_ptr<platform::Services> inner = pc_.Start("C:\\");
  testsupport::FaultyServices services(*inner);
  services.InjectDriveNotReady(testsupport::FaultyServices::Call::kRead);
  EXPECT_EXIT(ReadSettings(services, console::ClearScreen), testing::ExitedWithCode(255),
              std::string("\r\nDisk not ready") + kReportTail + "\n\\[open handles: 0\\]");
}

}  // namespace
}  // namespace host
