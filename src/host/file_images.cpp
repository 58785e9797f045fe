#include "host/file_images.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/error_report.h"
#include "host/file_handles.h"

namespace host {
namespace {

using platform::DosResult;
using platform::Handle;

// The report is the first failure's: its message is taken before either
// close replaces DOS's extended error.
[[noreturn]] void FailClosingBoth(platform::Services& pc, Handle first, Handle second,
                                  platform::DosError error) {
  const std::string_view message = MessageForDosError(pc, error);
  static_cast<void>(pc.Close(second));  // the report is the read's, not the close's
  FailClosing(pc, first, message);
}

// One block of handle into buffer; the count read, 0 at the end.
std::uint16_t ReadBlock(platform::Services& pc, Handle handle, Handle other, char* buffer) {
  const DosResult<std::uint16_t> got = pc.Read(handle, buffer, kImageBlockBytes);
  if (!got.ok()) {
    FailClosingBoth(pc, handle, other, got.error);
  }
  return std::min(got.value, kImageBlockBytes);
}

}  // namespace

void CopyWholeFile(platform::Services& pc, std::string_view source, std::string_view target) {
  CheckPath(pc, target, Wildcards::kRefused);
  const Handle from = OpenCreatingMissing(pc, source, platform::Access::kRead);
  const DosResult<Handle> to = pc.Create(target);
  if (!to.ok()) {
    FailClosing(pc, from, to.error);
  }
  std::string block(kImageBlockBytes, '\0');
  while (const std::uint16_t got = ReadBlock(pc, from, to.value, block.data())) {
    WriteOrFail(pc, to.value, std::string_view(block.data(), got));
  }
  CloseOrFail(pc, from);
  CloseOrFail(pc, to.value);
}

bool SameWholeFiles(platform::Services& pc, std::string_view first, std::string_view second) {
  const Handle one = OpenCreatingMissing(pc, first, platform::Access::kRead);
  const Handle two = OpenCreatingMissing(pc, second, platform::Access::kRead);
  if (const std::optional<bool> compared = pc.SameContents(one, two)) {
    CloseOrFail(pc, one);
    CloseOrFail(pc, two);
    return *compared;
  }
  // One allocation for both blocks: the 16-bit build has little room.
  std::string blocks(2 * static_cast<std::size_t>(kImageBlockBytes), '\0');
  char* const mine = blocks.data();
  char* const theirs = mine + kImageBlockBytes;
  bool same = true;
  for (;;) {
    const std::uint16_t got = ReadBlock(pc, one, two, mine);
    if (ReadBlock(pc, two, one, theirs) != got || !std::equal(mine, mine + got, theirs)) {
      same = false;
      break;
    }
    if (got == 0) {
      break;
    }
  }
  CloseOrFail(pc, one);
  CloseOrFail(pc, two);
  return same;
}

std::optional<platform::FoundFile> FindFile(platform::Services& pc, std::string_view path) {
  CheckPath(pc, path, Wildcards::kRefused);
  DosResult<platform::FoundFile> found =
      pc.FindFirst(path, platform::kAttributeHidden | platform::kAttributeSystem);
  if (found.ok()) {
    return std::move(found.value);
  }
  if (found.error == platform::kFileNotFound || found.error == platform::kNoMoreFiles ||
      found.error == platform::kPathNotFound) {
    return std::nullopt;
  }
  Fail(pc, MessageForDosError(pc, found.error));
}

}  // namespace host
