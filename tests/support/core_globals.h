#pragma once

// Puts every global the core keeps back as a run finds it at start-up, so
// that no test sees what an earlier test in its process left behind.

namespace testsupport {

// The settings record empty, ChangeCode and changeCount 0, no current file,
// the console's colours and cursor as at start, and the version and date
// texts that start-up sets.
void ResetCoreGlobals();

}  // namespace testsupport
