#include "fingerprints/fingerprint_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "capture_pc.h"
#include "console/console.h"
#include "host/settings_file.h"
#include "support/case_name.h"
#include "support/core_globals.h"
#include "support/fake_services.h"

namespace fingerprints {
namespace {

using fingerprints_test::CapturePc;
using fingerprints_test::ScreenShot;

constexpr std::string_view kBoot = "Making Image Of The BOOT Sector";
constexpr std::string_view kAll = "Initialising Fingerprint Files";
constexpr std::string_view kPartition = "Making Image Of The PARTITION Table";
constexpr std::string_view kCommand = "Making Image Of COMMAND.COM";
constexpr std::string_view kOwn = "Making Image Of BAITWARD.EXE";
constexpr std::string_view kBaits = "Making Image Of The BAIT Files";
constexpr std::string_view kStale = "stale";

constexpr char kDebug = 'D';    // the debugger ran
constexpr char kGetPart = 'P';  // the partition tool ran

constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) + 16 * (background % 8) +
                                   foreground % 16);
}

// The text area as a screen shot, blank in one attribute.
ScreenShot BlankScreen(std::uint8_t attribute) {
  ScreenShot shot;
  for (int row = 0; row < 24; ++row) {
    shot.characters.emplace_back(80, ' ');
    shot.attributes.emplace_back(80, static_cast<char>(attribute));
  }
  return shot;
}

void Paint(ScreenShot& shot, int row, int column, std::string_view text, std::uint8_t attribute) {
  shot.characters[row - 1].replace(column - 1, text.size(), text);
  shot.attributes[row - 1].replace(column - 1, text.size(), text.size(),
                                   static_cast<char>(attribute));
}

// The warning screen, drawn here cell by cell from its layout.
ScreenShot WarningScreen() {
  ScreenShot shot = BlankScreen(Attribute(15, 0));
  const std::uint8_t edge = Attribute(15, 4);
  Paint(shot, 1, 5, "\xD5" + std::string(70, '\xCD') + "\xB8", edge);
  for (int row = 2; row <= 14; ++row) {
    Paint(shot, row, 5, "\xB3" + std::string(70, ' ') + "\xB3", edge);
  }
  Paint(shot, 15, 5, "\xD4" + std::string(70, '\xCD') + "\xBE", edge);
  Paint(shot, 1, 27, " BaitWard \xFB Version 1.05a ", Attribute(11, 4));
  Paint(shot, 3, 32, "!!! WARNING !!!", Attribute(31, 4));
  Paint(shot, 5, 15, "One or more of the Fingerprint files are missing.", edge);
  Paint(shot, 7, 11, "This could be caused by one or more of the reasons below:", edge);
  Paint(shot, 9, 16, "1. You are running BaitWard for the first time.", edge);
  Paint(shot, 10, 16, "2. Something or someone has deleted the files.  ", edge);
  Paint(shot, 12, 17, "Press ANY key to rebuild the Fingerprint files", edge);
  return shot;
}

void ExpectScreen(const ScreenShot& actual, const ScreenShot& expected) {
  ASSERT_EQ(actual.characters.size(), expected.characters.size());
  for (std::size_t row = 0; row < expected.characters.size(); ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row + 1);
    EXPECT_EQ(actual.characters[row], expected.characters[row]);
    EXPECT_EQ(actual.attributes[row], expected.attributes[row]);
  }
}

class GuardTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::ResetCoreGlobals(); }
};

using ShowMissingWarningTest = GuardTest;

TEST_F(ShowMissingWarningTest, DrawsTheRedWarningBeepsThriceAndClearsAfterTheKey) {
  CapturePc home(0);
  auto& pc = home.Start("k!");
  pc.PutCell(19, 3, {'#', 0x1E});
  console::SetColours(pc, 2, 3);

  ShowMissingWarning(pc);

  ASSERT_EQ(pc.keys.size(), 1u);
  EXPECT_EQ(pc.KeysLeft(), 1u);
  EXPECT_EQ(pc.keys[0].bellsBefore, 3u);
  ExpectScreen(pc.keys[0].screen, WarningScreen());
  ExpectScreen(fingerprints_test::TakeScreenShot(pc), BlankScreen(Attribute(15, 0)));
  EXPECT_EQ(console::state.foreground, 15);
  EXPECT_EQ(console::state.background, 0);
  EXPECT_EQ(home.HomeNames().size(), 8u) << "the warning alone builds nothing";
}

// At the keyboard: the wait ends with the first key pressed, takes only
// that key, and a key already waiting ends it at once.
TEST_F(ShowMissingWarningTest, WaitsAtTheKeyboardForOneKey) {
  testsupport::FakeServices pc;
  pc.PressKeyAt(50, testsupport::FakeServices::Key(' ', 0x39));
  ShowMissingWarning(pc);
  EXPECT_GE(pc.Now(), 50u);
  EXPECT_LE(pc.Now(), 51u);
  EXPECT_EQ(pc.KeysWaiting(), 0u);
  EXPECT_EQ(pc.RowText(3), std::string(80, ' '));

  pc.PressKey(testsupport::FakeServices::Key('\0', 0x3B));
  pc.PressKey(testsupport::FakeServices::Key('y'));
  const std::uint32_t before = pc.Now();
  ShowMissingWarning(pc);
  EXPECT_EQ(pc.Now(), before);
  EXPECT_EQ(pc.KeysWaiting(), 1u);
}

// A key pressed during a rebuild's pause ends the pause and is left for the
// next warning, whose wait it ends.
TEST_F(GuardTest, KeyPressedDuringAPauseAnswersTheNextWarning) {
  CapturePc home(0);
  for (std::string_view present : CapturePc::kFingerprints) {
    if (present != "PART.CHK" && present != "COMMAND.CHK") {
      home.WriteHome(present, kStale);
    }
  }
  testsupport::FakeServices pc(&home.Start());
  pc.PressKey(testsupport::FakeServices::Key('a'));
  pc.PressKeyAt(10, testsupport::FakeServices::Key('b'));

  EnsureFingerprints(pc);

  ASSERT_EQ(pc.Waits().size(), 2u);
  EXPECT_TRUE(pc.Waits()[0].endedByKey);
  EXPECT_EQ(pc.Waits()[0].waitedTicks, 10u);
  EXPECT_FALSE(pc.Waits()[1].endedByKey);
  EXPECT_EQ(pc.Waits()[1].waitedTicks, 36u);
  EXPECT_EQ(pc.KeysWaiting(), 0u);
  EXPECT_EQ(home.ReadHome("PART.CHK"), home.Fresh("PART.CHK"));
  EXPECT_EQ(home.ReadHome("COMMAND.CHK"), home.Fresh("COMMAND.CHK"));
  EXPECT_EQ(pc.RowText(17).substr(25, 27), kCommand);
}

struct GuardCase {
  const char* name;
  std::int16_t topDrive;
  std::vector<std::string_view> missing = {};   // the rest of the set holds stale bytes
  std::vector<std::string_view> tested;         // fingerprint files looked for, in order
  std::vector<std::string_view> messages = {};  // one rebuild each, in order
  std::vector<std::string> runs = {};           // the tools each rebuild ran
  std::vector<std::string_view> rebuilt = {};   // files that end fresh
};

std::ostream& operator<<(std::ostream& out, const GuardCase& c) {
  return out << c.name;
}

const std::vector<std::string_view> kEverything(CapturePc::kFingerprints.begin(),
                                                CapturePc::kFingerprints.end());
// The whole images, tested last, in the guard's order.
const std::vector<std::string_view> kImages = {"COMMAND.CPY",  "BAITWARD.CPY", "FILECHK3.CHK",
                                               "FILEIMG1.CHK", "FILEIMG2.CHK", "FILEIMG3.CHK",
                                               "FILEIMG4.CHK", "FILEIMG5.CHK"};
const std::vector<std::string_view> kBaitImages(kImages.begin() + 2, kImages.end());

std::vector<std::string_view> Then(std::vector<std::string_view> first,
                                   const std::vector<std::string_view>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Every file the guard looks for with topDrive 4, in its order.
const std::vector<std::string_view> kAllTested =
    Then({"FBOOT.CHK", "EBOOT.CHK", "DBOOT.CHK", "CBOOT.CHK", "FILECHK1.CHK", "FILECHK2.CHK",
          "PART.CHK", "COMMAND.CHK", "BAITWARD.CHK"},
         kImages);
const std::vector<std::string_view> kOthers =
    Then({"FILECHK1.CHK", "FILECHK2.CHK", "PART.CHK", "COMMAND.CHK", "BAITWARD.CHK"}, kImages);

class EnsureFingerprintsScenario : public GuardTest,
                                   public testing::WithParamInterface<GuardCase> {};

TEST_P(EnsureFingerprintsScenario, WarnsAndRebuildsEachMissingPiece) {
  const GuardCase& c = GetParam();
  CapturePc home(c.topDrive);
  for (std::string_view fingerprint : CapturePc::kFingerprints) {
    if (std::find(c.missing.begin(), c.missing.end(), fingerprint) == c.missing.end()) {
      home.WriteHome(fingerprint, kStale);
    }
  }
  auto& pc = home.Start("123");  // one key more than any scenario needs
  const ScreenShot before = fingerprints_test::TakeScreenShot(pc);
  console::SetColours(pc, 7, 1);

  EnsureFingerprints(pc);

  std::vector<std::string> tested;
  for (const std::string& pattern : pc.searches) {
    if (pattern.ends_with(".CHK") || pattern.ends_with(".CPY")) {
      tested.push_back(pattern);
    }
  }
  std::vector<std::string> expectedTested;
  for (std::string_view name : c.tested) {
    expectedTested.push_back("C:\\GUARD\\" + std::string(name));
  }
  EXPECT_EQ(tested, expectedTested);

  // Each rebuild waits for a key of its own, on the warning screen, and
  // pauses with its message on row 17 before the tools run.
  ASSERT_EQ(pc.keys.size(), c.messages.size());
  std::vector<std::string> runs(c.messages.size());
  for (const auto& command : pc.commands) {
    ASSERT_GE(command.keysTaken, 1u) << command.line;
    runs[command.keysTaken - 1] += command.line.starts_with("DEBUG ") ? kDebug : kGetPart;
  }
  EXPECT_EQ(runs, c.runs);
  std::vector<std::string> pauseLines;
  for (const auto& wait : pc.waits) {
    if (wait.ticks > 1) {
      ScreenShot expected = BlankScreen(Attribute(15, 0));
      Paint(expected, 17, (80 - static_cast<int>(c.messages[wait.keysTaken - 1].size())) / 2,
            c.messages[wait.keysTaken - 1], Attribute(31, 4));
      ExpectScreen(wait.screen, expected);
      pauseLines.push_back(wait.screen.characters[16]);
    }
  }
  EXPECT_EQ(pauseLines.size(), c.messages.size());
  for (std::size_t rebuild = 0; rebuild < c.messages.size(); ++rebuild) {
    SCOPED_TRACE(testing::Message() << "rebuild " << rebuild + 1);
    EXPECT_EQ(pc.keys[rebuild].bellsBefore, 3u);
    EXPECT_EQ(pc.keys[rebuild].screen.characters[2].substr(31, 15), "!!! WARNING !!!");
  }
  if (c.messages.empty()) {
    ExpectScreen(fingerprints_test::TakeScreenShot(pc), before);
    EXPECT_EQ(pc.standardOutput, "");
  }

  for (std::string_view fingerprint : CapturePc::kFingerprints) {
    SCOPED_TRACE(fingerprint);
    const bool rebuilt =
        std::find(c.rebuilt.begin(), c.rebuilt.end(), fingerprint) != c.rebuilt.end();
    const bool missing =
        std::find(c.missing.begin(), c.missing.end(), fingerprint) != c.missing.end();
    if (rebuilt) {
      EXPECT_EQ(home.ReadHome(fingerprint), home.Fresh(fingerprint));
    } else if (missing) {
      EXPECT_FALSE(home.HomeHas(fingerprint));
    } else {
      EXPECT_EQ(home.ReadHome(fingerprint), kStale);
    }
  }
  EXPECT_EQ(host::settings.topDrive, c.topDrive);
  EXPECT_EQ(console::state.foreground, 15);
  EXPECT_EQ(console::state.background, 0);
}

const std::vector<std::string_view> kNoBootFile = kOthers;

const GuardCase kScenarios[] = {
    {.name = "FirstRunFromF",
     .topDrive = 4,
     .missing = kEverything,
     .tested = Then({"FBOOT.CHK"}, kOthers),
     .messages = {kBoot, kAll},
     .runs = {"DDDDP", "PP"},
     .rebuilt = kEverything},
    {.name = "OnlyDBootMissing",
     .topDrive = 4,
     .missing = {"DBOOT.CHK"},
     .tested = Then({"FBOOT.CHK", "EBOOT.CHK", "DBOOT.CHK"}, kOthers),
     .messages = {kBoot},
     .runs = {"DDP"},
     .rebuilt = {"DBOOT.CHK", "CBOOT.CHK", "PART.CHK"}},
    {.name = "OnlyFileChk2Missing",
     .topDrive = 4,
     .missing = {"FILECHK2.CHK"},
     .tested = kAllTested,
     .messages = {kAll},
     .runs = {"PP"},
     .rebuilt = kOthers},
    {.name = "OnlyPartitionMissing",
     .topDrive = 4,
     .missing = {"PART.CHK"},
     .tested = kAllTested,
     .messages = {kPartition},
     .runs = {"P"},
     .rebuilt = {"PART.CHK"}},
    {.name = "OnlyCommandMissing",
     .topDrive = 4,
     .missing = {"COMMAND.CHK"},
     .tested = kAllTested,
     .messages = {kCommand},
     .runs = {""},
     .rebuilt = {"COMMAND.CHK"}},
    {.name = "OnlyOwnMissing",
     .topDrive = 4,
     .missing = {"BAITWARD.CHK"},
     .tested = kAllTested,
     .messages = {kOwn},
     .runs = {""},
     .rebuilt = {"BAITWARD.CHK"}},
    {.name = "PiecesAnAllRebuildMakesAreNotRebuiltAgain",
     .topDrive = 4,
     .missing = {"FILECHK1.CHK", "PART.CHK", "BAITWARD.CHK"},
     .tested = kAllTested,
     .messages = {kAll},
     .runs = {"PP"},
     .rebuilt = kOthers},
    {.name = "TwoSeparatePieces",
     .topDrive = 1,
     .missing = {"PART.CHK", "COMMAND.CHK"},
     .tested = Then({"CBOOT.CHK"}, kOthers),
     .messages = {kPartition, kCommand},
     .runs = {"P", ""},
     .rebuilt = {"PART.CHK", "COMMAND.CHK"}},
    // A PC fingerprinted before the whole images: each is made from what is
    // there now, while the heads and slots made then stay to be compared.
    {.name = "OnlyTheWholeImagesMissing",
     .topDrive = 4,
     .missing = kImages,
     .tested = kAllTested,
     .messages = {kCommand, kOwn, kBaits},
     .runs = {"", "", ""},
     .rebuilt = kImages},
    {.name = "OnlyTheShellImageMissing",
     .topDrive = 4,
     .missing = {"COMMAND.CPY"},
     .tested = kAllTested,
     .messages = {kCommand},
     .runs = {""},
     .rebuilt = {"COMMAND.CPY"}},
    {.name = "OnlyTheOwnImageMissing",
     .topDrive = 4,
     .missing = {"BAITWARD.CPY"},
     .tested = kAllTested,
     .messages = {kOwn},
     .runs = {""},
     .rebuilt = {"BAITWARD.CPY"}},
    // One bait image missing rebuilds the five images and their entries.
    {.name = "OneBaitImageMissing",
     .topDrive = 4,
     .missing = {"FILEIMG4.CHK"},
     .tested = kAllTested,
     .messages = {kBaits},
     .runs = {""},
     .rebuilt = kBaitImages},
    {.name = "OnlyTheEntriesMissing",
     .topDrive = 1,
     .missing = {"FILECHK3.CHK"},
     .tested = Then({"CBOOT.CHK"}, kOthers),
     .messages = {kBaits},
     .runs = {""},
     .rebuilt = kBaitImages},
    {.name = "NothingMissing", .topDrive = 4, .tested = kAllTested},
    {.name = "FirstRunWithNoDrive",
     .topDrive = 0,
     .missing = kEverything,
     .tested = kNoBootFile,
     .messages = {kAll},
     .runs = {"PP"},
     .rebuilt = kOthers},
    {.name = "FirstRunAboveF",
     .topDrive = 7,
     .missing = kEverything,
     .tested = kNoBootFile,
     .messages = {kAll},
     .runs = {"PP"},
     .rebuilt = kOthers},
    {.name = "FirstRunBelowNone",
     .topDrive = -2,
     .missing = kEverything,
     .tested = kNoBootFile,
     .messages = {kAll},
     .runs = {"PP"},
     .rebuilt = kOthers},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, EnsureFingerprintsScenario, testing::ValuesIn(kScenarios),
                         testsupport::CaseName());

// The boot-sector rebuild of a first run is complete before the second
// warning asks for its key; input that ends there is no answer, and the run
// ends in the report rather than with a status that reads as all clear.
TEST_F(GuardTest, InputEndingAtTheSecondWarningEndsTheRunWithTheBootSectorsMade) {
  GTEST_FLAG_SET(death_test_style, "fast");
  CapturePc home(4);
  auto& pc = home.Start("a");

  EXPECT_EXIT(EnsureFingerprints(pc), testing::ExitedWithCode(255), "");

  for (std::string_view made : {"FBOOT.CHK", "EBOOT.CHK", "DBOOT.CHK", "CBOOT.CHK", "PART.CHK"}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(home.ReadHome(made), home.Fresh(made));
  }
  for (std::string_view notYet : kOthers) {
    if (notYet != "PART.CHK") {
      EXPECT_FALSE(home.HomeHas(notYet)) << notYet;
    }
  }
}

}  // namespace
}  // namespace fingerprints
