/*
 * Reads and writes fields of any bit width at any bit offset over caller-owned bytes. The byte,
 * word and dword calls move the cursor 8 bits per byte, while ReadBits and WriteBits take an
 * explicit index and leave the cursor alone. All of them end in ReadPiece and WritePiece, which
 * handle at most 8 bits spanning at most two neighbouring bytes, so wider fields are split into
 * 8-bit pieces, most significant first.
 */
#include "port/msg_buffer.h"

namespace Haln::Port {
namespace {

// k least significant bits set, and k most significant bits set, k = 0 to 8.
constexpr uint8_t kLowMask[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};
constexpr uint8_t kHighMask[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

}  // namespace

// Returns the old position, so a caller can move away and restore it.
uint32_t CMsgBuffer::SetPos(uint32_t position) {
  const uint32_t previous = position_;
  position_ = position;
  return previous;
}

uint8_t CMsgBuffer::ReadByte() {
  const uint8_t value = ReadPiece(position_, 8);
  position_ += 8;
  return value;
}

uint16_t CMsgBuffer::ReadWord() {
  // The first byte is read into its own variable because the two operands of | may be evaluated in
  // either order; bytes 0x12 then 0x34 give 0x1234.
  const uint16_t high = ReadByte();
  return static_cast<uint16_t>((high << 8) | ReadByte());
}

uint32_t CMsgBuffer::ReadDword() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | ReadByte();
  return value;
}

void CMsgBuffer::WriteByte(uint8_t value) {
  WritePiece(position_, value, 8);
  position_ += 8;
}

void CMsgBuffer::WriteWord(uint16_t value) {
  WriteByte(static_cast<uint8_t>(value >> 8));
  WriteByte(static_cast<uint8_t>(value));
}

void CMsgBuffer::WriteDword(uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) WriteByte(static_cast<uint8_t>(value >> shift));
}

uint32_t CMsgBuffer::ReadBits(uint32_t index, uint32_t n) {
  uint32_t result = 0;
  // Whole bytes come first, then the remainder: n = 12 reads 8 bits, shifts them up 4 and ORs in
  // the last 4 bits.
  for (; n > 8; n -= 8, index += 8) result = (result << 8) | ReadPiece(index, 8);
  return (result << n) | ReadPiece(index, n);
}

void CMsgBuffer::WriteBits(uint32_t index, uint32_t value, uint32_t n) {
  for (; n > 8; n -= 8, index += 8) WritePiece(index, static_cast<uint8_t>(value >> (n - 8)), 8);
  WritePiece(index, static_cast<uint8_t>(value & kLowMask[n]), n);
}

// The k (1 to 8) bits at index, as the low bits of the result.
uint8_t CMsgBuffer::ReadPiece(uint32_t index, uint32_t k) {
  if (index + k > length_) {
    overrun_ = true;
    return 0;
  }
  const uint32_t p = index / 8, o = index % 8;
  // Example: index 13, k 5 gives p 1 and o 5; 5 + 5 > 8, so bytes 1 and 2 are joined into 16 bits
  // and shifted right by 16 - 5 - 5 = 6.
  if (o + k <= 8) return static_cast<uint8_t>((data_[p] >> (8 - o - k)) & kLowMask[k]);
  const uint32_t joined = (static_cast<uint32_t>(data_[p]) << 8) | data_[p + 1];
  return static_cast<uint8_t>((joined >> (16 - o - k)) & kLowMask[k]);
}

// Writes the k (1 to 8) low bits of value at index; every other bit keeps its value.
void CMsgBuffer::WritePiece(uint32_t index, uint8_t value, uint32_t k) {
  const uint32_t p = index / 8, o = index % 8;
  const int e = static_cast<int>(o + k) - 8;
  if (e <= 0) {
    // keep holds the o bits before the field and the 8 - o - k bits after it.
    const uint8_t keep = static_cast<uint8_t>(kHighMask[o] | (0xFF >> (o + k)));
    data_[p] = static_cast<uint8_t>((data_[p] & keep) | (value << -e));
    return;
  }
  data_[p] = static_cast<uint8_t>((data_[p] & kHighMask[o]) | (value >> e));
  data_[p + 1] = static_cast<uint8_t>((data_[p + 1] & kLowMask[8 - e]) | (value << (8 - e)));
}

}  // namespace Haln::Port
