#pragma once

// Software interrupts and far memory for the 16-bit build. The program's code
// lives in the PSP's segment (CS) and its data, stack and free store in a
// data segment of their own (DS = ES = SS), so a near pointer is an offset
// in the data segment; other memory is reached through FS.

#include <cstdint>

namespace platform::dos {

// The 16-bit registers handed to and returned by an interrupt, with the
// carry and zero flags it left.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  bool carry = false;
  bool zero = false;
};

// Raises interrupt N with registers; DS, ES and BP are kept whatever the
// handler does with them (interrupt 21h AH=59h, for one, changes all three).
template <std::uint8_t N>
inline void Interrupt(Registers& registers) {
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "int %[number]\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp"
      : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx), "+d"(registers.dx),
        "+S"(registers.si), "+D"(registers.di), "=@ccc"(registers.carry), "=@ccz"(registers.zero)
      : [number] "i"(N)
      : "memory");
}

// The DOS services (interrupt 21h) with AH = function.
inline Registers Dos(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                     std::uint16_t dx = 0) {
  Registers registers;
  registers.ax = ax;
  registers.bx = bx;
  registers.cx = cx;
  registers.dx = dx;
  Interrupt<0x21>(registers);
  return registers;
}

// The near address of an object, as DOS wants it in DX or BX.
inline std::uint16_t Near(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The program's own segment: its PSP, which is also its code segment.
inline std::uint16_t ProgramSegment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// The segment near pointers are offsets in: DS, for DOS calls that take a
// segment apart from the offset.
inline std::uint16_t DataSegment() {
  std::uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

inline std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
  return value;
}

inline std::uint16_t FarWord(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
  return value;
}

inline std::uint32_t FarLong(std::uint16_t segment, std::uint16_t offset) {
  std::uint32_t value;
  asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
  return value;
}

inline void SetFarWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
               :
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset)), "r"(value)
               : "memory");
}

}  // namespace platform::dos
