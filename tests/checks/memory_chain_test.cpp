#include "checks/memory_chain.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "support/case_name.h"
#include "support/fake_services.h"

namespace checks_test {
namespace {

// One header of a scripted chain.
struct Header {
  std::uint16_t segment = 0;
  char marker = 'M';
  std::uint16_t owner = 0;
  std::uint16_t paragraphs = 0;
};

// A vector and where it points.
struct Vector {
  std::uint8_t number = 0;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

constexpr std::uint16_t kDos = 8;
constexpr std::uint16_t kFree = 0;
constexpr std::uint16_t kProgram = 0x0A00;  // the owner of the blocks programs hold

struct ChainCase {
  std::string_view name;
  std::uint16_t sizeKb = 640;
  std::array<Header, 6> headers{};  // from the first block on; segment 0 ends them
  std::array<Vector, 2> vectors{};  // number 0: none
  bool hides = false;
};

std::ostream& operator<<(std::ostream& out, const ChainCase& c) {
  return out << c.name;
}

// The blocks below the last ones: DOS's own, a program's environment and
// the program, the same in every row.
constexpr Header kDosBlock{0x0100, 'M', kDos, 0x00FF};
constexpr Header kEnvironment{0x0200, 'M', kProgram, 0x000F};
constexpr Header kProgramBlock{0x0210, 'M', kProgram, 0x07EF};
// The block after them.
constexpr std::uint16_t kNext = 0x0A00;

constexpr ChainCase kChains[] = {
    // What must pass.
    {.name = "LastBlockEndsAtTheTop",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FFF - kNext}}},
    // DOSBox keeps the last paragraph for the header that links upper memory.
    {.name = "LastBlockEndsAParagraphShort",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FFE - kNext}}},
    {.name = "UpperMemoryLinkedAtTheTop",
     .headers = {kDosBlock,
                 kEnvironment,
                 kProgramBlock,
                 {kNext, 'M', kFree, 0x9FFE - kNext},
                 {0x9FFF, 'M', kDos, 0xD000 - 0x9FFF - 1},
                 {0xD000, 'Z', kFree, 0x1FFF}}},
    // A BIOS that keeps the last KB for itself: 639 KB, the top at 9FC0h.
    {.name = "LowerTopOfTheBios",
     .sizeKb = 639,
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FBF - kNext}},
     .vectors = {{{0x13, 0x9FC0, 0x0010}}}},
    {.name = "VectorIntoAProgramsBlock",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .vectors = {{{0x21, 0x0300, 0x0004}}}},
    {.name = "VectorIntoFreeUpperMemory",
     .headers = {kDosBlock,
                 kEnvironment,
                 kProgramBlock,
                 {kNext, 'M', kFree, 0x9FFE - kNext},
                 {0x9FFF, 'M', kDos, 0xD000 - 0x9FFF - 1},
                 {0xD000, 'Z', kFree, 0x1FFF}},
     .vectors = {{{0x21, 0xD100, 0x0000}}}},
    {.name = "VectorBelowTheChain",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .vectors = {{{0x21, 0x0070, 0x0400}}}},
    // FFFF:2010 is the 64 KB past the first megabyte, not 0200:0000.
    {.name = "VectorIntoTheHighMemoryArea",
     .headers = {kDosBlock,
                 {0x0200, 'M', kFree, 0x000F},
                 kProgramBlock,
                 {kNext, 'Z', kProgram, 0x9FFF - kNext}},
     .vectors = {{{0x21, 0xFFFF, 0x2010}}}},
    {.name = "VectorOfAnotherNumberIntoAFreeBlock",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .vectors = {{{0x1C, 0x9000, 0x0000}}}},

    // What hides memory.
    {.name = "LastBlockEndsAKbShort",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FBF - kNext}},
     .hides = true},
    {.name = "LastBlockEndsPastTheTop",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0xA03F - kNext}},
     .hides = true},
    {.name = "MarkerOverwritten",
     .headers = {kDosBlock,
                 {0x0200, 'X', kProgram, 0x000F},
                 kProgramBlock,
                 {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .hides = true},
    {.name = "LengthLeadsOffTheChain",
     .headers = {kDosBlock,
                 {0x0200, 'M', kProgram, 0x0010},
                 kProgramBlock,
                 {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .hides = true},
    {.name = "UpperMemoryBroken",
     .headers = {kDosBlock,
                 kEnvironment,
                 kProgramBlock,
                 {kNext, 'M', kFree, 0x9FFE - kNext},
                 {0x9FFF, 'M', kDos, 0xD000 - 0x9FFF - 1},
                 {0xD000, 'Q', kFree, 0x1FFF}},
     .hides = true},
    {.name = "VectorIntoAFreeMiddleBlock",
     .headers = {kDosBlock,
                 {0x0200, 'M', kFree, 0x000F},
                 kProgramBlock,
                 {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .vectors = {{{0x21, 0x0201, 0x0000}}},
     .hides = true},
    // The segment below the block, the offset reaching into it.
    {.name = "VectorOffsetIntoAFreeBlock",
     .headers = {kDosBlock,
                 {0x0200, 'M', kFree, 0x000F},
                 kProgramBlock,
                 {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .vectors = {{{0x21, 0x01F0, 0x0120}}},
     .hides = true},
    {.name = "VectorIntoTheFreeLastBlock",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kFree, 0x9FFF - kNext}},
     .vectors = {{{0x21, 0x9F00, 0x0000}}},
     .hides = true},
    // The one paragraph DOSBox leaves between the chain and the top.
    {.name = "VectorIntoTheParagraphBelowTheTop",
     .headers = {kDosBlock, kEnvironment, kProgramBlock, {kNext, 'Z', kProgram, 0x9FFE - kNext}},
     .vectors = {{{0x21, 0x9FFF, 0x0008}}},
     .hides = true},
};

// Writes a block's header, as DOS keeps it, into the PC's memory.
void PutHeader(testsupport::FakeServices& pc, const Header& header) {
  const char bytes[] = {
      header.marker, static_cast<char>(header.owner & 0xFF), static_cast<char>(header.owner >> 8),
      static_cast<char>(header.paragraphs & 0xFF), static_cast<char>(header.paragraphs >> 8)};
  pc.PutMemory(header.segment, 0, std::string_view(bytes, sizeof bytes));
}

// Points vector number at segment:offset (0000:number*4, the offset first).
void PutVector(testsupport::FakeServices& pc, std::uint8_t number, std::uint16_t segment,
               std::uint16_t offset) {
  const char bytes[] = {static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8),
                        static_cast<char>(segment & 0xFF), static_cast<char>(segment >> 8)};
  pc.PutMemory(0, static_cast<std::uint16_t>(number * 4), std::string_view(bytes, sizeof bytes));
}

constexpr std::uint8_t kHooked[] = {0x13, 0x21, 0x25, 0x26, 0x2F};

class Chains : public testing::TestWithParam<ChainCase> {};

TEST_P(Chains, HideMemoryOnlyWhenBrokenShortOrHookedIntoWhatNoProgramHolds) {
  const ChainCase& c = GetParam();
  testsupport::FakeServices pc;
  pc.firstMemoryBlock = c.headers[0].segment;
  for (const Header& header : c.headers) {
    if (header.segment != 0) {
      PutHeader(pc, header);
    }
  }
  // Every hooked vector points into ROM unless the row says otherwise.
  for (const std::uint8_t number : kHooked) {
    PutVector(pc, number, 0xF000, 0x1234);
  }
  for (const Vector& vector : c.vectors) {
    if (vector.number != 0) {
      PutVector(pc, vector.number, vector.segment, vector.offset);
    }
  }

  EXPECT_EQ(checks::MemoryChainHidesMemory(pc, c.sizeKb), c.hides);
}

INSTANTIATE_TEST_SUITE_P(Cases, Chains, testing::ValuesIn(kChains), testsupport::CaseName());

// A chain intact to the top, its last block free, and one vector into it.
void PutFreeTopChain(testsupport::FakeServices& pc, std::uint8_t hooked) {
  pc.firstMemoryBlock = kDosBlock.segment;
  PutHeader(pc, kDosBlock);
  PutHeader(pc, {0x0200, 'Z', kFree, 0x9FFF - 0x0200});
  PutVector(pc, hooked, 0x9000, 0x0000);
}

TEST(MemoryChainHidesMemory, SeesEachVectorAVirusHooks) {
  for (const std::uint8_t number : kHooked) {
    SCOPED_TRACE(testing::Message() << "interrupt " << std::hex << int{number});
    testsupport::FakeServices pc;
    PutFreeTopChain(pc, number);
    EXPECT_TRUE(checks::MemoryChainHidesMemory(pc, 640));
  }
}

TEST(MemoryChainHidesMemory, WithoutAChainLooksNoFurther) {
  testsupport::FakeServices pc;
  PutFreeTopChain(pc, 0x21);
  pc.firstMemoryBlock = 0;
  EXPECT_FALSE(checks::MemoryChainHidesMemory(pc, 640));
  EXPECT_EQ(pc.memoryReads, 0u);
}

// Every paragraph a middle block of no length: the walk must stop, broken,
// at the end of the first megabyte.
TEST(MemoryChainHidesMemory, EndsAChainThatNeverEnds) {
  testsupport::FakeServices pc;
  pc.firstMemoryBlock = 0x0100;
  for (std::uint32_t segment = 0x0100; segment <= 0xFFFF; ++segment) {
    PutHeader(pc, {static_cast<std::uint16_t>(segment), 'M', kProgram, 0});
  }
  EXPECT_TRUE(checks::MemoryChainHidesMemory(pc, 640));
  // The vector, then the block headers up to FFFFh, two reads each.
  EXPECT_EQ(pc.memoryReads, 1u + 2u * (0x10000u - 0x0100u));
}

}  // namespace
}  // namespace checks_test
