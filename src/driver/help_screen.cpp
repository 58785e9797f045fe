#include "driver/help_screen.h"

#include <string>
#include <string_view>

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
    {5, 15, "Watches boot sectors, programs and bait files for resident viruses"},
    {7, 7, "The correct syntax is:"},
    {9, 7, "BAITWARD /NOEXP    Do NOT Expose BAIT Files (ie, Don't RUN Them)"},
    {10, 7, "BAITWARD /CREATE   Creates Fingerprint File                     "},
    {11, 7, "BAITWARD /? or /H  Shows This Screen                            "},
    {13, 15, "Exit status: 0 all clear, 1 to 6 what changed, 255 an error"},
};

constexpr std::int16_t kBlue = 1;

}  // namespace

void ShowHelpScreen(platform::Services& pc) {
  console::ClearScreen(pc);
  console::DrawFrame(pc, 15, kBlue, 1, 5, 70, 15, kBlue);

  std::string versionLine(versionText);
  versionLine += kCreditText;
  versionLine += dateText;
  console::CentreLine(pc, versionLine, 15, kBlue, 3);
  console::CentreLines(pc, kHelpLines, kBlue);
}

}  // namespace driver
