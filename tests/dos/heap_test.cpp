// The free store of the 16-bit build, run on the host over an arena of its
// own: blocks are reused, neighbours merge, and the top comes back down as
// far as the blocks in use allow, since everything above it is given to the
// programs the checker runs.

#include "platform/dos/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace platform::dos {
namespace {

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { heap.Reset(arena.data(), arena.data() + arena.size()); }

  alignas(8) std::array<char, 4096> arena{};
  Heap heap;
};

TEST_F(HeapTest, BlocksAreAlignedDistinctAndWithinTheArena) {
  std::vector<char*> blocks;
  for (std::size_t size : {1, 3, 4, 7, 100, 0}) {
    auto* block = static_cast<char*>(heap.Allocate(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4, 0u);
    EXPECT_GE(block, arena.data());
    EXPECT_LE(block + size, arena.data() + arena.size());
    std::fill(block, block + size, static_cast<char>(blocks.size()));
    blocks.push_back(block);
  }
  // Writing every block whole left the others as they were.
  const std::size_t sizes[] = {1, 3, 4, 7, 100};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(std::all_of(blocks[i], blocks[i] + sizes[i],
                            [i](char c) { return c == static_cast<char>(i); }));
  }
}

TEST_F(HeapTest, FreeingEverythingInAnyOrderBringsTheTopBack) {
  constexpr std::array<std::array<int, 4>, 4> kOrders = {
      {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}}};
  for (const auto& order : kOrders) {
    SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2] << order[3]);
    char* const empty = heap.Top();
    std::array<void*, 4> blocks{};
    for (int i = 0; i < 4; ++i) {
      blocks[i] = heap.Allocate(50 + 30 * i);
    }
    EXPECT_GT(heap.Top(), empty);
    for (int i : order) {
      heap.Free(blocks[i]);
    }
    EXPECT_EQ(heap.Top(), empty);
  }
}

TEST_F(HeapTest, AFreedBlockIsReusedBeforeTheTopGrows) {
  void* first = heap.Allocate(64);
  void* middle = heap.Allocate(64);
  void* last = heap.Allocate(64);
  char* const top = heap.Top();
  heap.Free(middle);
  EXPECT_EQ(heap.Allocate(40), middle);
  EXPECT_EQ(heap.Top(), top);
  heap.Free(first);
  heap.Free(last);
}

TEST_F(HeapTest, NeighboursMergeIntoOneBlockForALargerRequest) {
  void* a = heap.Allocate(100);
  void* b = heap.Allocate(100);
  void* c = heap.Allocate(100);
  void* keep = heap.Allocate(16);
  char* const top = heap.Top();
  heap.Free(a);
  heap.Free(c);
  heap.Free(b);
  // The three blocks make one of over 300 bytes below the kept one.
  EXPECT_EQ(heap.Allocate(300), a);
  EXPECT_EQ(heap.Top(), top);
  heap.Free(keep);
}

TEST_F(HeapTest, TheTopStaysAtTheHighestBlockInUse) {
  void* low = heap.Allocate(100);
  void* high = heap.Allocate(100);
  char* const withBoth = heap.Top();
  heap.Free(low);
  EXPECT_EQ(heap.Top(), withBoth);
  heap.Free(high);
  EXPECT_EQ(heap.Top(), static_cast<char*>(low) - sizeof(std::size_t));
}

TEST_F(HeapTest, ARequestThatDoesNotFitGivesNothingAndLosesNothing) {
  EXPECT_EQ(heap.Allocate(arena.size()), nullptr);
  EXPECT_EQ(heap.Allocate(static_cast<std::size_t>(-1)), nullptr);
  std::vector<void*> blocks;
  while (void* block = heap.Allocate(256)) {
    blocks.push_back(block);
  }
  EXPECT_GE(blocks.size(), 14u);
  for (void* block : blocks) {
    heap.Free(block);
  }
  EXPECT_NE(heap.Allocate(3000), nullptr);
}

TEST_F(HeapTest, TheLimitMovesButNeverBelowTheTop) {
  heap.Allocate(1000);
  char* const top = heap.Top();
  heap.SetLimit(arena.data() + 10);
  EXPECT_EQ(heap.Limit(), top);
  EXPECT_EQ(heap.Allocate(16), nullptr);
  heap.SetLimit(arena.data() + arena.size());
  EXPECT_NE(heap.Allocate(16), nullptr);
}

TEST_F(HeapTest, AHeldBackReserveIsOutOfReachUntilReleased) {
  constexpr std::size_t kReserve = 384;
  heap.HoldBack(kReserve);
  char* const empty = heap.Top();
  std::vector<void*> blocks;
  while (void* block = heap.Allocate(64)) {
    blocks.push_back(block);
  }
  // Everything but the reserve was handed out, and no more.
  EXPECT_GE(heap.Limit() - heap.Top(), static_cast<std::ptrdiff_t>(kReserve));
  EXPECT_LT(heap.Limit() - heap.Top(), static_cast<std::ptrdiff_t>(kReserve + 64 + 16));
  // It stays held back at the end when the limit moves.
  heap.SetLimit(heap.Limit() - 8);
  EXPECT_EQ(heap.Allocate(64), nullptr);
  heap.ReleaseReserve();
  EXPECT_NE(heap.Allocate(kReserve - 64), nullptr);
  for (void* block : blocks) {
    heap.Free(block);
  }
  EXPECT_GT(heap.Top(), empty);  // the block from the reserve is still in use
}

TEST_F(HeapTest, FreeingNothingChangesNothing) {
  char* const top = heap.Top();
  heap.Free(nullptr);
  EXPECT_EQ(heap.Top(), top);
}

}  // namespace
}  // namespace platform::dos
