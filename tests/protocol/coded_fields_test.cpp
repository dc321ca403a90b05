// The 7-bit coding of words, dwords and runs, coded and plain.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/coded_fields.h"
#include "protocol/seven_bit_stream.h"
#include "tests/support/bytes.h"

namespace Haln::Port {
namespace {

using Drovik::Test::Bytes;
using Drovik::Test::Hex;

// Writes into storage full of stale bits, so that every byte of a field must
// be fully determined by the write.
std::string Written(void (*write)(CMsgBuffer&), uint32_t* advanced = nullptr) {
  uint8_t storage[16];
  std::memset(storage, 0xFF, sizeof storage);
  CMsgBuffer buffer(storage, sizeof storage * 8);
  write(buffer);
  if (advanced != nullptr) *advanced = buffer.GetPos();
  // Only whole bytes up to the position are shown; each field below ends on a byte boundary.
  return Hex(storage, buffer.GetPos() / 8);
}

// Values are cut into 7-bit groups, most significant first, one group per byte with the top bit
// clear, and the last group is padded with zeros. 0x1234 gives 0001001, 0001101 and the two bits
// 00, so 09 0D 00; 0xFFFF ends in 11 padded to 1100000, 0x60. A dword fills five groups, so 5 ends
// in 0101000, 0x28. Three run bytes take four groups and seven take exactly eight. Plain fields
// are written unchanged.
TEST(CodedFields, WritesTheExpectedBytes) {
  const struct {
    void (*write)(CMsgBuffer&);
    const char* bytes;
  } cases[] = {
      {[](CMsgBuffer& b) { WriteCoded16(b, 0x1234); }, "09 0D 00"},
      {[](CMsgBuffer& b) { WriteCoded16(b, 0xFFFF); }, "7F 7F 60"},
      {[](CMsgBuffer& b) { WriteCoded32(b, 0x12345678); }, "09 0D 0A 67 40"},
      {[](CMsgBuffer& b) { WriteCoded32(b, 5); }, "00 00 00 00 28"},
      {[](CMsgBuffer& b) { WriteCoded32(b, 0); }, "00 00 00 00 00"},
      {[](CMsgBuffer& b) { WriteRun(b, reinterpret_cast<const uint8_t*>("abc"), 3, true); },
       "30 58 4C 30"},
      {[](CMsgBuffer& b) {
         const uint8_t ff[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
         WriteRun(b, ff, 7, true);
       },
       "7F 7F 7F 7F 7F 7F 7F 7F"},
      {[](CMsgBuffer& b) {
         const uint8_t one = 0x80;
         WriteRun(b, &one, 1, true);
       },
       "40 00"},
      {[](CMsgBuffer& b) { WriteRun(b, reinterpret_cast<const uint8_t*>("abc"), 0, true); }, ""},
      {[](CMsgBuffer& b) { WriteWordField(b, 0x1234, false); }, "12 34"},
      {[](CMsgBuffer& b) { WriteDwordField(b, 0x12345678, false); }, "12 34 56 78"},
      {[](CMsgBuffer& b) { WriteRun(b, reinterpret_cast<const uint8_t*>("abc"), 3, false); },
       "61 62 63"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.bytes);
}

TEST(CodedFields, AFieldStartsAtTheBufferPositionAndLeavesEarlierBytes) {
  uint8_t storage[8] = {0xAA, 0xBB, 0xCC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  CMsgBuffer buffer(storage, sizeof storage * 8);
  buffer.SetPos(24);
  WriteCoded16(buffer, 0x1234);
  // Three bytes, from bit 24 to 48; the bytes before keep AA BB CC and the one after keeps FF.
  EXPECT_EQ(buffer.GetPos(), 48u);
  EXPECT_EQ(Hex(storage, 7), "AA BB CC 09 0D 00 FF");
}

// Reads drop each byte's top bit and the pad bits of the last group: 89 8D 80 and 09 0D 1F both
// give 0x1234, while 09 0D 7F gives 0x1237 because the third byte's two high data bits are 11. The
// position still advances over every byte.
TEST(CodedFields, ReadsIgnorePadBitsAndTheTopBit) {
  const struct {
    const char* bytes;
    uint32_t value;
    bool dword;
  } cases[] = {
      {"09 0D 00", 0x1234, false}, {"09 0D 1F", 0x1234, false},
      {"89 8D 80", 0x1234, false}, {"09 0D 7F", 0x1237, false},
      {"7F 7F 60", 0xFFFF, false}, {"09 0D 0A 67 40", 0x12345678, true},
      {"00 00 00 00 2F", 5, true},
  };
  for (const auto& c : cases) {
    auto bytes = Bytes(c.bytes);
    CMsgBuffer buffer(bytes.data(), static_cast<uint32_t>(bytes.size() * 8));
    EXPECT_EQ(c.dword ? ReadCoded32(buffer) : ReadCoded16(buffer), c.value) << c.bytes;
    EXPECT_EQ(buffer.GetPos(), bytes.size() * 8);
    EXPECT_FALSE(buffer.Overrun());
  }
}

TEST(CodedFields, RunsReadBackCodedIntoTheSharedBufferAndPlainInPlace) {
  auto coded = Bytes("30 58 4C 30");
  CMsgBuffer codedBuffer(coded.data(), 32);
  // A coded run is decoded into the shared buffer and a pointer to it is returned, after four wire
  // bytes are consumed.
  const uint8_t* abc = ReadRun(codedBuffer, 3, true);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(abc), 3), "abc");
  EXPECT_EQ(codedBuffer.GetPos(), 32u);

  auto plain = Bytes("61 62 63 64");
  CMsgBuffer plainBuffer(plain.data(), 32);
  // A plain run is not copied: the pointer is into the frame itself, and only three bytes are
  // consumed.
  EXPECT_EQ(ReadRun(plainBuffer, 3, false), plain.data());
  EXPECT_EQ(plainBuffer.GetPos(), 24u);
}

TEST(CodedFields, ARunLongerThanTheSharedBufferOrTheFrameIsRefused) {
  // 433 coded bytes would need 495 bytes on the wire; give them all.
  std::vector<uint8_t> wire(495, 0x55);
  CMsgBuffer tooLong(wire.data(), static_cast<uint32_t>(wire.size() * 8));
  // The wire holds enough bytes, so the overrun comes from the shared buffer's limit.
  ReadRun(tooLong, kSharedRunSize + 1, true);
  EXPECT_TRUE(tooLong.Overrun());

  std::vector<uint8_t> shortWire(3, 0x55);
  CMsgBuffer cut(shortWire.data(), 24);
  // Four bytes take 32 bits, which is five 7-bit groups, but only three bytes are there.
  ReadRun(cut, 4, true);  // needs 5 bytes
  EXPECT_TRUE(cut.Overrun());
  CMsgBuffer cutPlain(shortWire.data(), 24);
  ReadRun(cutPlain, 4, false);
  EXPECT_TRUE(cutPlain.Overrun());
  CMsgBuffer cutWord(shortWire.data(), 16);
  // A coded word needs three bytes; only two are given.
  ReadCoded16(cutWord);
  EXPECT_TRUE(cutWord.Overrun());
}

TEST(SevenBitStream, PlacesBitsBelowTheTopBitOfEachByte) {
  uint8_t storage[3] = {0xFF, 0xFF, 0xFF};
  CMsgBuffer buffer(storage, 24);
  C7BitStream stream;
  stream.Attach(buffer);
  // Seven bits fill the first byte's low seven bits, giving 7F. The next two bits start the second
  // byte below its top bit, 0 then 1, and that top bit is cleared while the five stale low bits
  // stay, hence 3F.
  stream.PutBits(0x7F, 7);
  stream.PutBit(false);
  stream.PutBit(true);
  // Only full 7-bit groups are counted, here one.
  EXPECT_EQ(stream.GetByteCount(), 1u);
  EXPECT_EQ(Hex(storage, 3), "7F 3F FF") << "the second byte keeps its stale low bits";
  EXPECT_EQ(buffer.GetPos(), 0u) << "the buffer does not move";
  stream.Attach(buffer);
  // Reattaching starts reading at the buffer's unmoved position: seven ones, then 0 and 1, give
  // 111111101, which is 0x1FD.
  EXPECT_EQ(stream.GetBits(9), 0x1FDu);
  EXPECT_EQ(stream.GetBits(0), 0u);
}

}  // namespace
}  // namespace Haln::Port
