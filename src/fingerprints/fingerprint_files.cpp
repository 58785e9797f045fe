#include "fingerprints/fingerprint_files.h"
// Placeholder until the fingerprints subsystem lands.
