#include "fingerprints/fingerprint_builder.h"
// Placeholder until the fingerprints subsystem lands.
namespace fingerprints {
void BuildFingerprints(platform::Services&, std::string_view) {}
}  // namespace fingerprints
