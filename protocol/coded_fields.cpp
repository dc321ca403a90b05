/*
 * Packs word, dword and byte-run fields into 7-bit coded form through a C7BitStream attached to
 * the message buffer, or writes runs as plain bytes. Each coded field is padded with zero bits to
 * a multiple of 7. Finish then moves the buffer's own cursor past the coded bytes and carries any
 * overrun from the stream over to the buffer.
 */
#include "protocol/coded_fields.h"

#include "protocol/seven_bit_stream.h"

namespace Haln::Port {
namespace {

uint8_t sharedRun[kSharedRunSize];

uint32_t PadBits(uint32_t valueBits) {
  // The bits needed to fill the last 7-bit group: 16 bits give 5, so a word takes 21 bits, which
  // is 3 bytes; 32 bits give 3, so a dword takes 5 bytes.
  return (7 - valueBits % 7) % 7;
}

// Moves the buffer past what the stream produced or consumed.
void Finish(CMsgBuffer& buffer, uint32_t start, const C7BitStream& stream) {
  buffer.SetPos(start + 8 * stream.GetByteCount());
  if (stream.Overrun()) buffer.MarkOverrun();
}

void WriteCoded(CMsgBuffer& buffer, uint32_t value, uint32_t bits) {
  const uint32_t start = buffer.GetPos();
  C7BitStream stream;
  stream.Attach(buffer);
  stream.PutBits(value, bits);
  for (uint32_t i = PadBits(bits); i > 0; --i) stream.PutBit(false);
  Finish(buffer, start, stream);
}

uint32_t ReadCoded(CMsgBuffer& buffer, uint32_t bits) {
  const uint32_t start = buffer.GetPos();
  C7BitStream stream;
  stream.Attach(buffer);
  const uint32_t value = stream.GetBits(bits);
  for (uint32_t i = PadBits(bits); i > 0; --i) stream.GetBit();
  Finish(buffer, start, stream);
  return value;
}

}  // namespace

void WriteCoded16(CMsgBuffer& buffer, uint16_t value) {
  WriteCoded(buffer, value, 16);
}

void WriteCoded32(CMsgBuffer& buffer, uint32_t value) {
  WriteCoded(buffer, value, 32);
}

uint16_t ReadCoded16(CMsgBuffer& buffer) {
  return static_cast<uint16_t>(ReadCoded(buffer, 16));
}

uint32_t ReadCoded32(CMsgBuffer& buffer) {
  return ReadCoded(buffer, 32);
}

void WriteRun(CMsgBuffer& buffer, const uint8_t* data, uint32_t n, bool coded) {
  if (!coded) {
    for (uint32_t i = 0; i < n; ++i) buffer.WriteByte(data[i]);
    return;
  }
  const uint32_t start = buffer.GetPos();
  C7BitStream stream;
  stream.Attach(buffer);
  for (uint32_t i = 0; i < n; ++i) stream.PutByte(data[i]);
  for (uint32_t i = PadBits(8 * n); i > 0; --i) stream.PutBit(false);
  Finish(buffer, start, stream);
}

const uint8_t* ReadRun(CMsgBuffer& buffer, uint32_t n, bool coded) {
  const uint32_t start = buffer.GetPos();
  const uint32_t remaining = buffer.GetBitLength() > start ? buffer.GetBitLength() - start : 0;
  if (!coded) {
    // Widened to 64 bits so that a large n cannot wrap n * 8.
    if (uint64_t{n} * 8 > remaining) {
      buffer.MarkOverrun();
      return sharedRun;
    }
    buffer.SetPos(start + 8 * n);
    // The run is returned in place, starting at the byte that holds the current position.
    return buffer.GetData() + start / 8;
  }
  const uint64_t codedBytes = (uint64_t{n} * 8 + 6) / 7;
  // The size is checked before decoding, so sharedRun is never written past its 432 bytes; for n =
  // 7 the run needs (56 + 6) / 7 = 8 coded bytes.
  if (n > kSharedRunSize || codedBytes * 8 > remaining) {
    buffer.MarkOverrun();
    return sharedRun;
  }
  C7BitStream stream;
  stream.Attach(buffer);
  for (uint32_t i = 0; i < n; ++i) sharedRun[i] = stream.GetByte();
  for (uint32_t i = PadBits(8 * n); i > 0; --i) stream.GetBit();
  Finish(buffer, start, stream);
  return sharedRun;
}

}  // namespace Haln::Port
