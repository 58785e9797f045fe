#include "host/path_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "host/error_report.h"
#include "support/fake_services.h"

namespace host {
namespace {

struct NameCase {
  std::string_view path;
  bool bad;          // refused whatever the wildcards
  bool badWildcard;  // refused only where wildcards are
};

constexpr NameCase kNameCases[] = {
    {"C:\\GUARD\\CBOOT.CHK", false, false},
    {"c:/guard/bait1.com", false, false},
    {"BAIT1.COM", false, false},
    {"", false, false},
    {"\\", false, false},
    {"A.B.C-D_E~F!G#H$I%J&K'L(M)N@O^P`Q{R}S", false, false},
    {"\x80\xFF.\xE4", false, false},
    {"*.CHK", false, true},
    {"BAIT?.COM", false, true},
    {"C:\\GUARD\\*.*", false, true},
    {"A<B.CHK", true, true},
    {"A>B.CHK", true, true},
    {"A\"B.CHK", true, true},
    {"A+B.CHK", true, true},
    {"A,B.CHK", true, true},
    {"A;B.CHK", true, true},
    {"A=B.CHK", true, true},
    {"A[B.CHK", true, true},
    {"A]B.CHK", true, true},
    {"A|B.CHK", true, true},
    {"A B\x01.CHK", true, true},
    {"A B.CHK", false, false},
    {"A\x01B.CHK", true, true},
    {"A\x1F", true, true},
    {"A\x7F", true, true},
    {std::string_view("A\0B", 3), true, true},
    {"AB:C.CHK", true, true},
    {"C:A:B", true, true},
    {":X", true, true},
    {"1:X", true, true},
};

TEST(BadNameMessage, RefusesForbiddenCharactersAndWildcardsWhereTheyAreNotAllowed) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(testing::Message() << "path \"" << c.path << "\"");
    EXPECT_EQ(BadNameMessage(c.path, Wildcards::kAllowed), c.bad ? kBadFileName : "");
    EXPECT_EQ(BadNameMessage(c.path, Wildcards::kRefused), c.badWildcard ? kBadFileName : "");
  }
}

TEST(PathDrive, NamesTheDriveOfALetterAndColon) {
  struct Case {
    std::string_view path;
    std::optional<std::uint8_t> drive;
  };
  constexpr Case kCases[] = {
      {"C:\\GUARD", 2},
      {"c:X", 2},
      {"A:", 0},
      {"a:", 0},
      {"z:\\", 25},
      {"GUARD", {}},
      {"\\GUARD", {}},
      {"1:\\", {}},
      {"C", {}},
      {"", {}},
      {"@:\\", std::nullopt},
      {"[:\\", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "path \"" << c.path << "\"");
    EXPECT_EQ(PathDrive(c.path), c.drive);
  }
}

TEST(PathMessage, ABadNameComesBeforeAMissingDrive) {
  testsupport::FakeServices pc;  // drive C: only
  EXPECT_EQ(PathMessage(pc, "C:\\GUARD\\X.CHK", Wildcards::kRefused), "");
  EXPECT_EQ(PathMessage(pc, "X.CHK", Wildcards::kRefused), "");
  EXPECT_EQ(PathMessage(pc, "D:\\X.CHK", Wildcards::kRefused), kDeviceUnavailable);
  EXPECT_EQ(PathMessage(pc, "d:X.CHK", Wildcards::kAllowed), kDeviceUnavailable);
  EXPECT_EQ(PathMessage(pc, "D:\\X<.CHK", Wildcards::kAllowed), kBadFileName);
  EXPECT_EQ(PathMessage(pc, "D:\\*.CHK", Wildcards::kRefused), kBadFileName);
  EXPECT_EQ(PathMessage(pc, "D:\\*.CHK", Wildcards::kAllowed), kDeviceUnavailable);
}

struct DeviceCase {
  std::string_view path;
  bool device;
};

constexpr DeviceCase kDeviceCases[] = {
    {"CON", true},
    {"NUL", true},
    {"AUX", true},
    {"PRN", true},
    {"CLOCK$", true},
    {"COM1", true},
    {"COM4", true},
    {"LPT1", true},
    {"LPT3", true},
    {"nul", true},
    {"Con.Com", true},
    {"PRN.", true},
    {"AUX.A.B", true},
    {"CON  .EXE", true},
    {"C:\\GUARD\\NUL", true},
    {"C:NUL.COM", true},
    {"C:/GUARD/LPT2.EXE", true},
    {"COM5", false},
    {"COM0", false},
    {"LPT4", false},
    {"COM", false},
    {"LPT", false},
    {"CONS.COM", false},
    {"NULL", false},
    {"XCON", false},
    {" CON", true},
    {"BAIT1.COM", false},
    {"NUL\\BAIT1.COM", false},
    {"", false},
};

TEST(IsDeviceName, KnowsTheNamesDosGivesItsDevicesInEveryDirectory) {
  for (const DeviceCase& c : kDeviceCases) {
    SCOPED_TRACE(testing::Message() << "path \"" << c.path << "\"");
    EXPECT_EQ(IsDeviceName(c.path), c.device);
  }
}

struct StartCase {
  std::string_view path;
  bool starts;
};

TEST(StartsWithName, LooksAtTheLastNameInAnyCase) {
  constexpr StartCase kCases[] = {
      {"BAIT0.COM", true},
      {"bait0.exe", true},
      {"C:\\GUARD\\Bait0.Com", true},
      {"C:BAIT0.X", true},
      {"SUB/BAIT0.COMMAND", true},
      {"BAIT0.", true},
      {"BAIT0", false},  // no dot: another name
      {"BAIT01.COM", false},
      {"XBAIT0.COM", false},
      {"BAIT0.COM\\BAIT1.COM", false},  // a directory of that name
      {"BAIT", false},
      {"", false},
  };
  for (const StartCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "path \"" << c.path << "\"");
    EXPECT_EQ(StartsWithName(c.path, "BAIT0."), c.starts);
  }
}

}  // namespace
}  // namespace host
