#include "checks/memory_chain.h"

#include <array>
#include <cstdint>

namespace checks {
namespace {

// Where the vectors a resident virus hooks lie (0000:number*4): the BIOS
// disk, DOS, DOS's absolute disk reads and writes, and the multiplex.
constexpr std::array<std::uint8_t, 5> kHookedVectors = {0x13 * 4, 0x21 * 4, 0x25 * 4, 0x26 * 4,
                                                        0x2F * 4};
// A block's header: its marker (byte 0), owner (bytes 1 and 2) and length
// in paragraphs (bytes 3 and 4).
constexpr std::uint8_t kMiddleBlock = 'M';
constexpr std::uint8_t kLastBlock = 'Z';
constexpr std::uint16_t kLengthOffset = 3;
constexpr std::uint16_t kFree = 0;
// A paragraph no block holds: a block ends at FFFFh at most, the walk
// refusing one that would wrap past it.
constexpr std::uint16_t kNowhere = 0xFFFF;

// Whether the chain from segment is broken, or its conventional part ends
// short of top or past it, or target, a paragraph, lies in a free block or
// between the chain's end and top. Each block lies above the one before, so
// the walk ends within the first megabyte whatever the chain holds. The
// conventional part ends at the last block, or at the block that links
// upper memory, whose header DOS keeps in the last paragraph below the top
// even while nothing is linked.
bool ChainHides(platform::Services& pc, std::uint16_t segment, std::uint16_t top,
                std::uint16_t target) {
  const auto link = static_cast<std::uint16_t>(top - 1);
  for (;;) {
    const std::uint32_t header = pc.ReadMemory(segment, 0);
    const auto marker = static_cast<std::uint8_t>(header);
    const auto owner = static_cast<std::uint16_t>(header >> 8);
    const auto next =
        static_cast<std::uint16_t>(segment + pc.ReadMemory(segment, kLengthOffset) + 1);
    if ((marker != kMiddleBlock && marker != kLastBlock) || next <= segment) {
      return true;
    }
    if (owner == kFree && target >= segment && target < next) {
      return true;
    }
    if (segment < link && (next >= link || marker == kLastBlock) && next != top &&
        (next != link || target == link)) {
      return true;
    }
    if (marker == kLastBlock) {
      return false;
    }
    segment = next;
  }
}

}  // namespace

bool MemoryChainHidesMemory(platform::Services& pc, std::uint16_t sizeKb) {
  const std::uint16_t first = pc.FirstMemoryBlock();
  if (first == 0) {
    return false;
  }
  // The chain is walked once for each vector, for the paragraph it points
  // into. One at or above the top (ROM, upper memory, the BIOS's own, the
  // high memory area past the first megabyte) is not this check's concern.
  const auto top = static_cast<std::uint16_t>(sizeKb * 64);
  for (const std::uint8_t at : kHookedVectors) {
    const std::uint32_t vector = pc.ReadMemory(0, at);
    const auto base = static_cast<std::uint16_t>(vector >> 16);
    auto target = static_cast<std::uint16_t>(base + (static_cast<std::uint16_t>(vector) >> 4));
    if (target < base || target >= top) {
      target = kNowhere;
    }
    if (ChainHides(pc, first, top, target)) {
      return true;
    }
  }
  return false;
}

}  // namespace checks
