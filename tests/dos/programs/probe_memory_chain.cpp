// PROBE memory: DOS's memory chain as the checker's memory check meets it.
// Writes MEMCHAIN.TXT, the layout for the harness to show and test: the
// interrupt 12h size, each block (segment, marker, owner, length, the name
// in its header) and the vectors the check looks at; then checks that the
// chain reaches its last block and that the check finds nothing hidden.
// With "link", upper memory is linked into the chain first (AX=5803h) and
// its link state is given back afterwards.

#include <cstdint>
#include <string>

#include "checks/memory_chain.h"
#include "platform/dos/interrupts.h"
#include "probe_log.h"

namespace probe {
namespace {

using platform::dos::Dos;
using platform::dos::FarByte;

std::string Hex(std::uint32_t value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
  }
  return text;
}

}  // namespace

void CheckMemoryChain(Probe& probe, bool linkUpperMemory) {
  platform::Services& pc = probe.pc();
  // AX=5802h: AL 1 while upper memory is linked.
  const std::uint16_t linked = Dos(0x5802).ax & 0xFF;
  if (linkUpperMemory) {
    const platform::dos::Registers link = Dos(0x5803, 1);
    probe.Check("memory_upper_linked", !link.carry, Number(link.ax));
  }
  const std::uint16_t sizeKb = pc.ConventionalMemoryKb();
  std::string text = "kb " + Number(sizeKb) + "\r\n";
  std::uint32_t segment = pc.FirstMemoryBlock();
  bool whole = false;
  for (int blocks = 0; blocks < 200 && segment < 0x10000; ++blocks) {
    const auto at = static_cast<std::uint16_t>(segment);
    const std::uint32_t header = pc.ReadMemory(at, 0);
    const auto marker = static_cast<char>(header);
    const std::uint16_t paragraphs = pc.ReadMemory(at, 3) & 0xFFFF;
    text +=
        Hex(segment, 4) + " " + marker + " " + Hex(header >> 8, 4) + " " + Hex(paragraphs, 4) + " ";
    for (std::uint16_t offset = 8; offset < 16; ++offset) {
      const std::uint8_t c = FarByte(at, offset);
      text += c >= ' ' && c < 0x7F ? static_cast<char>(c) : '.';
    }
    text += "\r\n";
    if (marker != 'M') {
      whole = marker == 'Z';
      break;
    }
    segment += paragraphs + 1u;
  }
  for (const std::uint8_t number : {0x13, 0x21, 0x25, 0x26, 0x2F}) {
    const std::uint32_t vector = pc.ReadMemory(0, number * 4);
    text += "vector " + Hex(number, 2) + " " + Hex(vector >> 16, 4) + ":" + Hex(vector, 4) + "\r\n";
  }
  const bool hides = checks::MemoryChainHidesMemory(pc, sizeKb);
  if (linkUpperMemory) {
    static_cast<void>(Dos(0x5803, linked));  // the chain was dumped already
  }
  probe.Check("memory_chain_written", WriteFile(pc, "MEMCHAIN.TXT", text));
  probe.Check("memory_chain_whole", whole, text);
  probe.Check("memory_chain_hides_nothing", !hides, text);
}

}  // namespace probe
