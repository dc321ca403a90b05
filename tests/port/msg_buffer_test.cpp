// The bit-addressed buffer: placement, neighbours kept, reads bounded.
#include <gtest/gtest.h>

#include "port/msg_buffer.h"
#include "tests/support/bytes.h"

namespace Haln::Port {
namespace {

using Drovik::Test::Bytes;
using Drovik::Test::Hex;

// Owns the bytes a CMsgBuffer points into, so Text() shows what a write left behind; a buffer from
// Buffer() must not outlive its Storage. Lengths are given in bits, eight per byte.
struct Storage {
  explicit Storage(const char* hex) : bytes(Bytes(hex)) {}
  CMsgBuffer Buffer(uint32_t position = 0) {
    CMsgBuffer buffer(bytes.data(), static_cast<uint32_t>(bytes.size() * 8));
    buffer.SetPos(position);
    return buffer;
  }
  std::string Text() const { return Hex(bytes); }
  std::vector<uint8_t> bytes;
};

// WriteBits takes bit position, value and width, and leaves the position where it was: 5 is 101,
// placed at bits 8 to 10, giving A0 in the second byte. WriteByte at bit 4 of FF FF clears bits 4
// to 11 only, giving F0 0F and moving to 12.
TEST(MsgBuffer, WritesPlaceBitsAndKeepTheirNeighbours) {
  struct Case {
    const char* before;
    uint32_t position;
    void (*write)(CMsgBuffer&);
    const char* after;
    uint32_t positionAfter;
  } cases[] = {
      {"FF FF", 4, [](CMsgBuffer& b) { b.WriteByte(0x00); }, "F0 0F", 12},
      {"00 00", 0, [](CMsgBuffer& b) { b.WriteBits(8, 5, 3); }, "00 A0", 0},
      {"FF FF FF FF", 0, [](CMsgBuffer& b) { b.WriteBits(4, 0, 12); }, "F0 00 FF FF", 0},
      {"00 00 00 00", 3, [](CMsgBuffer& b) { b.WriteWord(0xFFFF); }, "1F FF E0 00", 19},
      {"00 00 00 00", 0, [](CMsgBuffer& b) { b.WriteDword(0x12345678); }, "12 34 56 78", 32},
      {"FF FF FF FF FF", 4, [](CMsgBuffer& b) { b.WriteBits(4, 0, 32); }, "F0 00 00 00 0F", 4},
      {"00 00", 6, [](CMsgBuffer& b) { b.WriteBits(6, 0x3, 2); }, "03 00", 6},
  };
  for (const auto& c : cases) {
    Storage storage(c.before);
    CMsgBuffer buffer = storage.Buffer(c.position);
    c.write(buffer);
    EXPECT_EQ(storage.Text(), c.after) << c.before << " at " << c.position;
    EXPECT_EQ(buffer.GetPos(), c.positionAfter);
  }
}

// ReadBits(4, 12) on AB CD takes the twelve bits from bit 4, BCD, without moving; the other reads
// advance by their width.
TEST(MsgBuffer, ReadsGatherBitsMostSignificantFirst) {
  struct Case {
    const char* bytes;
    uint32_t position;
    uint32_t (*read)(CMsgBuffer&);
    uint32_t value;
    uint32_t positionAfter;
  } cases[] = {
      {"12 34", 0, [](CMsgBuffer& b) -> uint32_t { return b.ReadWord(); }, 0x1234, 16},
      {"0F F0", 4, [](CMsgBuffer& b) -> uint32_t { return b.ReadByte(); }, 0xFF, 12},
      {"AB CD EF 01", 0, [](CMsgBuffer& b) { return b.ReadBits(4, 12); }, 0xBCD, 0},
      {"12 34 56 78", 0, [](CMsgBuffer& b) { return b.ReadDword(); }, 0x12345678, 32},
      {"AB CD EF 01 23", 4, [](CMsgBuffer& b) { return b.ReadBits(4, 32); }, 0xBCDEF012, 4},
      {"80", 0, [](CMsgBuffer& b) { return b.ReadBits(0, 1); }, 1, 0},
  };
  for (const auto& c : cases) {
    Storage storage(c.bytes);
    CMsgBuffer buffer = storage.Buffer(c.position);
    EXPECT_EQ(c.read(buffer), c.value) << c.bytes;
    EXPECT_EQ(buffer.GetPos(), c.positionAfter) << c.bytes;
    EXPECT_FALSE(buffer.Overrun());
  }
}

TEST(MsgBuffer, SetPosReturnsThePreviousPosition) {
  Storage storage("00 00");
  CMsgBuffer buffer = storage.Buffer();
  EXPECT_EQ(buffer.SetPos(5), 0u);
  EXPECT_EQ(buffer.SetPos(9), 5u);
  EXPECT_EQ(buffer.GetPos(), 9u);
}

TEST(MsgBuffer, AReadPastTheLengthGivesZeroAndMarksTheBuffer) {
  uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
  // The storage holds four bytes but the length allows sixteen bits, so the read past it returns 0
  // even though the memory there holds 0x56.
  CMsgBuffer buffer(bytes, 16);  // only two bytes received
  EXPECT_EQ(buffer.ReadWord(), 0x1234);
  EXPECT_FALSE(buffer.Overrun());
  EXPECT_EQ(buffer.ReadByte(), 0);
  EXPECT_TRUE(buffer.Overrun());
  CMsgBuffer partial(bytes, 12);
  // Bits 4 to 11 lie inside a 12-bit length, giving 0x23; bits 8 to 15 cross it, so the whole read
  // yields 0 rather than the four bits that fit.
  EXPECT_EQ(partial.ReadBits(4, 8), 0x23);
  EXPECT_FALSE(partial.Overrun());
  EXPECT_EQ(partial.ReadBits(8, 8), 0);
  EXPECT_TRUE(partial.Overrun());
}

}  // namespace
}  // namespace Haln::Port
