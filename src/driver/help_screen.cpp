#include "driver/help_screen.h"

#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "driver/version_text.h"

namespace driver {

namespace {

// Exactly 19 characters, blank at both ends, so that the version line of
// row 3 is 56 characters long and starts in column 12.
constexpr std::string_view kCreditText = " (c) BaitWard Team ";
static_assert(kCreditText.size() == 19);

constexpr console::ScreenLine kHelpLines[] = {
    {5, console::kBrightWhite,
     "Watches boot sectors, programs and bait files for resident viruses"},
    {7, console::kLightGrey, "The correct syntax is:"},
    {9, console::kLightGrey, "BAITWARD /NOEXP    Do NOT Expose BAIT Files (ie, Don't RUN Them)"},
    {10, console::kLightGrey, "BAITWARD /CREATE   Creates Fingerprint File                     "},
    {11, console::kLightGrey, "BAITWARD /? or /H  Shows This Screen                            "},
    {13, console::kBrightWhite, "Exit status: 0 all clear, 1 to 6 what changed, 255 an error"},
};

}  // namespace

void ShowHelpScreen(platform::Services& pc) {
  console::ClearScreen(pc);
  console::DrawFrame(pc, console::kBrightWhite, console::kBlue, 1, 5, 70, 15, console::kBlue);

  std::string versionLine(versionText);
  versionLine += kCreditText;
  versionLine += dateText;
  console::CentreLine(pc, versionLine, console::kBrightWhite, console::kBlue, 3);
  console::CentreLines(pc, kHelpLines, console::kBlue);
}

}  // namespace driver
