// What the standard library and the compiler call when something cannot go
// on: every such end is the error report for memory exhaustion, which is
// what a failing string or vector operation means on this machine. The
// report is the core's, reached as the start-up reaches ProgramMain.

#include <cstddef>
#include <new>
#include <string>

#include "platform/dos/dos_runtime.h"
#include "platform/program_main.h"

namespace platform::dos {
namespace {

// Room for the error report's own strings, held back at the end of the free
// store and given to it when memory runs out. The report grows one string to
// 120 bytes through blocks of 31 and 61, which take at most 232 bytes with
// their headers; the rest is margin.
constexpr std::size_t kReserveBytes = 384;

Services* runtimeServices = nullptr;
bool failing = false;

}  // namespace

Heap freeStore;

void SetRuntimeServices(Services& services) {
  runtimeServices = &services;
  freeStore.HoldBack(kReserveBytes);
}

[[noreturn]] void FailOutOfMemory() {
  if (failing) {
    // The report itself found no memory: end without it rather than loop.
    runtimeServices->WriteStandardOutput("\r\nOut of string space\r\n");
    runtimeServices->Exit(255);
  }
  // Given back once: a second failure ends above, without the report.
  failing = true;
  freeStore.ReleaseReserve();
  ProgramOutOfMemory(*runtimeServices);
}

}  // namespace platform::dos

void* operator new(std::size_t size) {
  void* block = platform::dos::freeStore.Allocate(size);
  if (block == nullptr) {
    platform::dos::FailOutOfMemory();
  }
  return block;
}

void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  platform::dos::freeStore.Free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  platform::dos::freeStore.Free(block);
}
void operator delete[](void* block) noexcept {
  platform::dos::freeStore.Free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  platform::dos::freeStore.Free(block);
}

namespace std {

void __throw_bad_alloc() {
  platform::dos::FailOutOfMemory();
}
void __throw_bad_array_new_length() {
  platform::dos::FailOutOfMemory();
}
void __throw_length_error(const char*) {
  platform::dos::FailOutOfMemory();
}
void __throw_logic_error(const char*) {
  platform::dos::FailOutOfMemory();
}
void __throw_out_of_range(const char*) {
  platform::dos::FailOutOfMemory();
}
void __throw_out_of_range_fmt(const char*, ...) {
  platform::dos::FailOutOfMemory();
}
void __throw_invalid_argument(const char*) {
  platform::dos::FailOutOfMemory();
}

}  // namespace std

extern "C" {

// Global objects are never destroyed: the run ends through DOS function 4Ch.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) {
  return 0;
}
void __cxa_pure_virtual() {
  platform::dos::FailOutOfMemory();
}

}  // extern "C"
