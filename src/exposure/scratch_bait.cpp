#include "exposure/scratch_bait.h"

#include <cstddef>
#include <string_view>

#include "exposure/bait_exposure.h"
#include "fingerprints/fingerprint_files.h"
#include "host/file_operations.h"
#include "host/settings_file.h"

namespace exposure {
namespace {

// MOV AX,4C00h plus the code (AH=4Ch ends the program, AL is its code);
// INT 21h. NOPs follow up to the length, so that an infector that passes
// over very short programs takes it too.
constexpr std::size_t kScratchBaitLength = 256;
constexpr char kNop = '\x90';

void RemoveIfThere(platform::Services& pc, std::string_view name) {
  const std::string path = fingerprints::HomePath(name);
  if (host::FileExists(pc, path)) {
    host::DeleteFile(pc, path);
  }
}

}  // namespace

std::string ScratchBaitImage() {
  std::string image(kScratchBaitLength, kNop);
  image[0] = '\xB8';
  image[1] = static_cast<char>(kBaitExitCode);
  image[2] = '\x4C';
  image[3] = '\xCD';
  image[4] = '\x21';
  return image;
}

void RemoveLeftScratchBait(platform::Services& pc) {
  RemoveIfThere(pc, host::kScratchBaitName);
  RemoveIfThere(pc, host::kScratchBaitRenamed);
}

bool ScratchBaitChanged(platform::Services& pc) {
  const std::string made = fingerprints::HomePath(host::kScratchBaitName);
  const std::string renamed = fingerprints::HomePath(host::kScratchBaitRenamed);
  const std::string image = ScratchBaitImage();
  // Created, then opened for writing, written and closed.
  host::WriteAt(pc, made, 1, image);
  host::RenameFile(pc, made, renamed);
  const std::string readBack = host::ReadAll(pc, renamed);
  host::DeleteFile(pc, renamed);
  return readBack != image;
}

}  // namespace exposure
