#include "platform/dos/heap.h"

namespace platform::dos {

// Every block starts with its size, the header included; a free block keeps
// the next free block after it.
struct Heap::FreeBlock {
  std::size_t size;
  FreeBlock* next;
};

namespace {

constexpr std::size_t kHeader = sizeof(std::size_t);
// Blocks sit where a header can be read: 4 bytes on DOS, 8 on a 64-bit host.
constexpr std::size_t kAlignment = alignof(std::size_t) > alignof(void*) ? alignof(std::size_t)
                                                                         : alignof(void*);
constexpr std::size_t kSmallest = sizeof(std::size_t) + sizeof(void*);

std::size_t BlockSizeFor(std::size_t size) {
  std::size_t needed = (size + kHeader + kAlignment - 1) & ~(kAlignment - 1);
  return needed < kSmallest ? kSmallest : needed;
}

}  // namespace

void Heap::Reset(char* begin, char* limit) {
  const auto offset = reinterpret_cast<std::uintptr_t>(begin) % kAlignment;
  begin_ = offset == 0 ? begin : begin + (kAlignment - offset);
  top_ = begin_;
  limit_ = limit;
  first_ = nullptr;
}

void* Heap::Allocate(std::size_t size) {
  if (size > static_cast<std::size_t>(limit_ - begin_)) {
    return nullptr;
  }
  const std::size_t needed = BlockSizeFor(size);
  FreeBlock** link = &first_;
  for (FreeBlock* block = first_; block != nullptr; link = &block->next, block = block->next) {
    if (block->size < needed) {
      continue;
    }
    if (block->size - needed >= kSmallest) {
      auto* rest = reinterpret_cast<FreeBlock*>(reinterpret_cast<char*>(block) + needed);
      rest->size = block->size - needed;
      rest->next = block->next;
      *link = rest;
      block->size = needed;
    } else {
      *link = block->next;
    }
    return reinterpret_cast<char*>(block) + kHeader;
  }
  const auto room = static_cast<std::size_t>(limit_ - top_);
  if (needed > room || reserve_ > room - needed) {
    return nullptr;
  }
  auto* block = reinterpret_cast<std::size_t*>(top_);
  *block = needed;
  top_ += needed;
  return top_ - needed + kHeader;
}

void Heap::Free(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  auto* block = reinterpret_cast<FreeBlock*>(static_cast<char*>(pointer) - kHeader);
  auto end = [](FreeBlock* b) { return reinterpret_cast<char*>(b) + b->size; };
  FreeBlock* previous = nullptr;
  FreeBlock* before = nullptr;
  FreeBlock* after = first_;
  while (after != nullptr && after < block) {
    previous = before;
    before = after;
    after = after->next;
  }
  if (after != nullptr && end(block) == reinterpret_cast<char*>(after)) {
    block->size += after->size;
    after = after->next;
  }
  block->next = after;
  // link is the pointer that leads to the block once it is in the list.
  FreeBlock** link = before != nullptr ? &before->next : &first_;
  if (before != nullptr && end(before) == reinterpret_cast<char*>(block)) {
    before->size += block->size;
    before->next = block->next;
    block = before;
    link = previous != nullptr ? &previous->next : &first_;
  } else {
    *link = block;
  }
  // The highest free block sinks back into the unused space above the top.
  if (block->next == nullptr && end(block) == top_) {
    top_ = reinterpret_cast<char*>(block);
    *link = nullptr;
  }
}

void Heap::SetLimit(char* limit) {
  limit_ = limit < top_ ? top_ : limit;
}

}  // namespace platform::dos
