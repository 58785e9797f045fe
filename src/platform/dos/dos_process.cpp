// Programs and the process: the process's own handlers, load and execute,
// the environment block, the command tail, the exit, the standard handles
// and the memory size.

#include <cstddef>

#include "platform/dos/asciz_name.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/interrupts.h"

extern "C" void IgnoreControlC();
extern "C" void FailCriticalError();
// Its arguments on the stack, left there for the caller to take off.
extern "C" __attribute__((regparm(0), cdecl)) std::uint32_t ExecuteProgram(const char* name,
                                                                           void* parameterBlock);

namespace platform::dos {
namespace {

constexpr std::uint16_t kSegmentParagraphs = 0x1000;
constexpr std::uint16_t kEnvironmentPointer = 0x2C;
constexpr std::uint16_t kCommandTail = 0x80;
constexpr std::size_t kLongestTail = 127;

// The parameter block of AX=4B00h: environment 0 passes a copy of ours.
struct ExecuteBlock {
  std::uint16_t environment;
  std::uint16_t tailOffset;
  std::uint16_t tailSegment;
  std::uint16_t firstFcbOffset;
  std::uint16_t firstFcbSegment;
  std::uint16_t secondFcbOffset;
  std::uint16_t secondFcbSegment;
} __attribute__((packed));

// Resizes the program's memory block (AH=4Ah) to paragraphs from the PSP.
// ES must name the block, and ES is the data segment everywhere else.
Registers ResizeBlock(std::uint16_t paragraphs) {
  Registers registers;
  registers.ax = 0x4A00;
  registers.bx = paragraphs;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%es\n\t"
      "movw %w[block], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es\n\t"
      "popl %%ebp"
      : "+a"(registers.ax), "+b"(registers.bx), "=@ccc"(registers.carry)
      : [block] "d"(ProgramSegment())
      : "memory");
  return registers;
}

// The paragraphs from the PSP to the data segment: the PSP and the code.
std::uint16_t CodeParagraphs() {
  return static_cast<std::uint16_t>(DataSegment() - ProgramSegment());
}

// Gives DOS every paragraph above the top of the free store.
void ShrinkToFreeStore() {
  const auto top = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(freeStore.Top()));
  ResizeBlock(static_cast<std::uint16_t>(CodeParagraphs() + ((top + 15) >> 4)));
}

// Takes back the whole data segment, or as much of it as a program that
// stayed resident left; the free store may grow up to that.
void RegrowToSegment() {
  std::uint16_t paragraphs = kSegmentParagraphs;
  const Registers registers = ResizeBlock(CodeParagraphs() + paragraphs);
  if (registers.carry) {
    paragraphs = static_cast<std::uint16_t>(registers.bx - CodeParagraphs());
    ResizeBlock(registers.bx);
  }
  freeStore.SetLimit(reinterpret_cast<char*>(static_cast<std::uintptr_t>(paragraphs) << 4));
}

// Set interrupt vector (AH=25h): DS:DX is the handler, in the code segment.
void SetHandler(std::uint8_t number, void (*handler)()) {
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%cs\n\t"
      "popw %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<std::uint16_t>(0x2500 | number)),
        "d"(Near(reinterpret_cast<void*>(handler)))
      : "memory");
}

}  // namespace

void DosFileServices::TakeOverProcess() {
  SetHandler(0x23, &IgnoreControlC);
  SetHandler(0x24, &FailCriticalError);
  // IOCTL get device information (AX=4400h): bit 7 a device, bit 0 the
  // console input, bit 1 the console output.
  const Registers input = Dos(0x4400, 0);
  inputIsConsole_ = !input.carry && (input.dx & 0x81) == 0x81;
  const Registers output = Dos(0x4400, 1);
  outputIsConsole_ = !output.carry && (output.dx & 0x82) == 0x82;
}

DosResult<std::uint8_t> DosServices::Execute(std::string_view program, std::string_view tail) {
  const AscizName name(program);
  if (!name.Fits()) {
    return {0, kPathNotFound};
  }
  // The tail is its length, its bytes and a carriage return, all of which
  // must reach the child's PSP: a tail of 127 bytes would fill the field and
  // leave its return off, so it is refused, never cut.
  if (tail.size() >= kLongestTail) {
    return {0, kInvalidFunction};
  }
  char tailField[kLongestTail + 1];
  tailField[0] = static_cast<char>(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    tailField[i + 1] = tail[i];
  }
  tailField[tail.size() + 1] = '\r';
  // An unnamed file control block for both of the child's FCB fields.
  static constexpr char kBlankFcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

  const std::uint16_t segment = DataSegment();
  ExecuteBlock block{0,       Near(tailField), segment, Near(kBlankFcb),
                     segment, Near(kBlankFcb), segment};

  ShrinkToFreeStore();
  const std::uint32_t result = ExecuteProgram(name.Text(), &block);
  RegrowToSegment();
  if ((result >> 16) != 0) {
    return {0, static_cast<DosError>(result)};
  }
  // The child's return code (AH=4Dh): AL the code, AH how it ended.
  return {static_cast<std::uint8_t>(Dos(0x4D00).ax), kNoError};
}

std::optional<std::string> DosServices::Environment(std::string_view name) {
  const std::uint16_t environment = FarWord(ProgramSegment(), kEnvironmentPointer);
  std::uint16_t offset = 0;
  // Entries "NAME=value", each ended by a zero byte; an empty one ends them.
  while (offset < 0x8000 && FarByte(environment, offset) != 0) {
    std::size_t matched = 0;
    while (matched < name.size() &&
           FarByte(environment, static_cast<std::uint16_t>(offset + matched)) ==
               static_cast<std::uint8_t>(name[matched])) {
      ++matched;
    }
    offset = static_cast<std::uint16_t>(offset + matched);
    const bool found = matched == name.size() && FarByte(environment, offset) == '=';
    std::string value;
    if (found) {
      ++offset;
    }
    for (std::uint8_t c; (c = FarByte(environment, offset)) != 0; ++offset) {
      if (found) {
        value += static_cast<char>(c);
      }
    }
    if (found) {
      return value;
    }
    ++offset;
  }
  return std::nullopt;
}

std::string DosFileServices::CommandTail() {
  const std::uint16_t segment = ProgramSegment();
  std::size_t length = FarByte(segment, kCommandTail);
  if (length > kLongestTail) {
    length = kLongestTail;
  }
  std::string tail;
  for (std::size_t i = 0; i < length; ++i) {
    tail += static_cast<char>(FarByte(segment, static_cast<std::uint16_t>(kCommandTail + 1 + i)));
  }
  return tail;
}

void DosFileServices::Exit(std::uint8_t status) {
  Dos(0x4C00 | status);
  for (;;) {
  }
}

void DosFileServices::WriteStandardOutput(std::string_view bytes) {
  // Handle 1 (AH=40h); a redirection of standard output takes the bytes. A
  // write of nothing would cut a redirected file at its position.
  if (bytes.empty()) {
    return;
  }
  Dos(0x4000, 1, static_cast<std::uint16_t>(bytes.size()), Near(bytes.data()));
}

std::optional<std::uint8_t> DosServices::ReadStandardInput() {
  char byte = 0;
  const Registers registers = Dos(0x3F00, 0, 1, Near(&byte));
  if (registers.carry || registers.ax == 0) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(byte);
}

std::uint16_t DosServices::ConventionalMemoryKb() {
  // Interrupt 12h, entered with AX = 0 and the other registers zero.
  Registers registers;
  Interrupt<0x12>(registers);
  return registers.ax;
}

std::uint16_t DosServices::FirstMemoryBlock() {
  // Interrupt 21h AH=52h: ES:BX the list of lists, the first block's segment
  // the word before it. ES is the data segment everywhere else.
  std::uint16_t segment = 0x5200;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es:-2(%%bx), %%ax\n\t"
      "popw %%es\n\t"
      "popl %%ebp"
      : "+a"(segment)
      :
      : "bx", "memory");
  return segment;
}

std::uint32_t DosServices::ReadMemory(std::uint16_t segment, std::uint16_t offset) {
  return FarLong(segment, offset);
}

}  // namespace platform::dos
