#include "host/file_images.h"

#include <algorithm>

#include "host/error_report.h"
#include "host/file_handles.h"

namespace host {
namespace {

using platform::DosResult;
using platform::Handle;

// Room for the blocks of one or two files, left uncleared: a read fills
// what is written or compared, and clearing 32 KB took a slow PC longer than
// the compare itself.
class Blocks {
 public:
  explicit Blocks(std::size_t count) : bytes_(new char[count * kImageBlockBytes]) {}
  ~Blocks() { delete[] bytes_; }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;

  char* Block(std::size_t index) const { return bytes_ + index * kImageBlockBytes; }

 private:
  char* const bytes_;
};

// Ends the run with the report of error after closing both files; no error
// from a write that wrote fewer bytes than asked means the disk is full. The
// message is taken before either close replaces DOS's extended error.
[[noreturn]] void FailClosingBoth(platform::Services& pc, Handle handle, Handle other,
                                  platform::DosError error) {
  const std::string_view message =
      error == platform::kNoError ? kDiskFull : MessageForDosError(pc, error);
  static_cast<void>(pc.Close(other));  // the report is the first failure's, not the close's
  FailClosing(pc, handle, message);
}

// One block of handle into buffer; the count read, 0 at its end.
std::uint16_t ReadBlock(platform::Services& pc, Handle handle, Handle other, char* buffer) {
  const DosResult<std::uint16_t> got = pc.Read(handle, buffer, kImageBlockBytes);
  if (!got.ok()) {
    FailClosingBoth(pc, handle, other, got.error);
  }
  return got.value;
}

}  // namespace

void CopyWholeFile(platform::Services& pc, std::string_view source, std::string_view target) {
  CheckPath(pc, target, Wildcards::kRefused);
  const Handle from = OpenCreatingMissing(pc, source, platform::Access::kRead);
  const DosResult<Handle> to = pc.Create(target);
  if (!to.ok()) {
    FailClosing(pc, from, to.error);
  }
  const Blocks blocks(1);
  char* const block = blocks.Block(0);
  while (const std::uint16_t got = ReadBlock(pc, from, to.value, block)) {
    const DosResult<std::uint16_t> written = pc.Write(to.value, block, got);
    if (!written.ok() || written.value < got) {
      FailClosingBoth(pc, to.value, from, written.error);
    }
  }
  CloseOrFail(pc, from);
  CloseOrFail(pc, to.value);
}

// Should the second file fail to open, the first is left to the end of the
// run, which closes it.
bool SameWholeFiles(platform::Services& pc, std::string_view first, std::string_view second) {
  const Handle one = OpenCreatingMissing(pc, first, platform::Access::kRead);
  const Handle two = OpenCreatingMissing(pc, second, platform::Access::kRead);
  bool same = true;
  if (const std::optional<bool> compared = pc.SameContents(one, two)) {
    same = *compared;
  } else {
    // One allocation for both blocks: the 16-bit build has little room.
    const Blocks blocks(2);
    char* const mine = blocks.Block(0);
    char* const theirs = blocks.Block(1);
    std::uint16_t got = 0;
    do {
      got = ReadBlock(pc, one, two, mine);
      same = ReadBlock(pc, two, one, theirs) == got && std::equal(mine, mine + got, theirs);
    } while (same && got != 0);
  }
  CloseOrFail(pc, one);
  CloseOrFail(pc, two);
  return same;
}

std::string DirectoryEntry(platform::Services& pc, std::string_view path) {
  CheckPath(pc, path, Wildcards::kRefused);
  const DosResult<platform::FoundFile> found =
      pc.FindFirst(path, platform::kAttributeHidden | platform::kAttributeSystem);
  if (found.ok()) {
    const platform::FoundFile& entry = found.value;
    return {static_cast<char>(entry.attributes), static_cast<char>(entry.time),
            static_cast<char>(entry.time >> 8), static_cast<char>(entry.date),
            static_cast<char>(entry.date >> 8)};
  }
  if (found.error != platform::kFileNotFound && found.error != platform::kNoMoreFiles &&
      found.error != platform::kPathNotFound) {
    Fail(pc, MessageForDosError(pc, found.error));
  }
  return {};
}

}  // namespace host
