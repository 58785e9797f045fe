#include "exposure/bait_exposure.h"
// Placeholder until the exposure subsystem lands.
namespace exposure {
void ExposeBaitFiles(platform::Services&) {}
}  // namespace exposure
