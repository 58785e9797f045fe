#pragma once

// The free store of the 16-bit build: a first-fit free list inside one range
// of memory, with a top that only grows as far as the blocks in use need, so
// that everything above it can be given back to DOS before a program runs.

#include <cstddef>
#include <cstdint>

namespace platform::dos {

class Heap {
 public:
  // Starts over with the memory from begin to limit, all of it free.
  void Reset(char* begin, char* limit);
  // A block of at least size bytes, aligned for a pointer; nullptr when none fits.
  void* Allocate(std::size_t size);
  // Gives back a block from Allocate; nullptr is ignored.
  void Free(void* block);
  // The end of the highest block in use: memory above it is not needed now.
  char* Top() const { return top_; }
  // Moves the end of the usable memory; never below Top().
  void SetLimit(char* limit);
  char* Limit() const { return limit_; }
  // Keeps the last bytes below the limit, wherever it moves, out of reach
  // until ReleaseReserve: room that costs nothing while it is not needed.
  void HoldBack(std::size_t bytes) { reserve_ = bytes; }
  void ReleaseReserve() { reserve_ = 0; }

 private:
  struct FreeBlock;
  FreeBlock* first_ = nullptr;  // free blocks below top_, in address order
  char* begin_ = nullptr;
  char* top_ = nullptr;
  char* limit_ = nullptr;
  std::size_t reserve_ = 0;
};

}  // namespace platform::dos
