#include "fingerprints/fingerprint_guard.h"
// Placeholder until the fingerprints subsystem lands.
namespace fingerprints {
void EnsureFingerprints(platform::Services&) {}
void ShowMissingWarning(platform::Services&) {}
}  // namespace fingerprints
