#pragma once

#include "platform/platform.h"

namespace fingerprints {

// Rebuilds every missing fingerprint file after a warning and a key press;
// leaves topDrive as the settings give it and the colours 15 on 0.
void EnsureFingerprints(platform::Services& pc);

// The red warning screen; returns after a key press.
void ShowMissingWarning(platform::Services& pc);

}  // namespace fingerprints
