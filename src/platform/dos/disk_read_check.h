#pragma once

// A check for sector reads that may "succeed" without touching the buffer,
// as DOSBox's interrupt 25h and its BIOS without a disk do: the buffer is
// filled twice with different bytes, and only a read that really took place
// changes one of the fills.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/platform.h"

namespace platform::dos {

enum class ReadOutcome : std::uint8_t { kRead, kUntouched };

// Fills count bytes of buffer with value.
void FillBuffer(char* buffer, std::size_t count, std::uint8_t value);
// Whether all count bytes of buffer are value.
bool BufferIsAll(const char* buffer, std::size_t count, std::uint8_t value);

inline constexpr std::uint8_t kFirstFillByte = 0xA5;
inline constexpr std::uint8_t kSecondFillByte = 0x5A;

// Runs read (a DosError()) over the filled buffer, twice if the first fill
// survived. Returns the error of a read that failed, or whether it read.
template <typename ReadOnce>
DosResult<ReadOutcome> ReadConfirmed(char* buffer, std::size_t count, ReadOnce read) {
  for (const std::uint8_t fill : {kFirstFillByte, kSecondFillByte}) {
    FillBuffer(buffer, count, fill);
    const DosError error = read();
    if (error != kNoError) {
      return {ReadOutcome::kRead, error};
    }
    if (!BufferIsAll(buffer, count, fill)) {
      return {ReadOutcome::kRead, kNoError};
    }
  }
  return {ReadOutcome::kUntouched, kNoError};
}

}  // namespace platform::dos
