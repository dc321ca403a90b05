/*
 * Implements the seven-bit packing: Attach fixes the window of readable bytes at the buffer's
 * current position, the Put methods write bits there, and the Get methods read them back, flagging
 * overrun past the window.
 */
#include "protocol/seven_bit_stream.h"

namespace Haln::Port {

void C7BitStream::Attach(CMsgBuffer& buffer) {
  const uint32_t start = buffer.GetPos() / 8, end = buffer.GetBitLength() / 8;
  data_ = buffer.GetData() + start;
  // When the position is at or past the buffer's length, nothing is readable and every GetBit
  // overruns.
  available_ = end > start ? end - start : 0;
  count_ = 0;
  overrun_ = false;
}

void C7BitStream::PutBit(bool bit) {
  uint8_t& byte = data_[count_ / 7];
  const uint8_t mask = static_cast<uint8_t>(0x40 >> (count_ % 7));
  // Bit 7 is cleared on every write, keeping the byte a SysEx data byte; stream bit 9, for
  // example, lands in byte 1 at mask 0x40 >> 2 = 0x10.
  byte = static_cast<uint8_t>(bit ? (byte & 0x7F) | mask : (byte & 0x7F) & ~mask);
  ++count_;
}

void C7BitStream::PutBits(uint32_t value, uint32_t n) {
  for (uint32_t i = n; i-- > 0;) PutBit(((value >> i) & 1) != 0);
}

bool C7BitStream::GetBit() {
  const uint32_t index = count_ / 7;
  const uint8_t mask = static_cast<uint8_t>(0x40 >> (count_ % 7));
  // count_ advances even on overrun, so GetByteCount still reflects every bit asked for.
  ++count_;
  if (index >= available_) {
    overrun_ = true;
    return false;
  }
  return (data_[index] & mask) != 0;
}

uint32_t C7BitStream::GetBits(uint32_t n) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < n; ++i) value = (value << 1) | (GetBit() ? 1 : 0);
  return value;
}

}  // namespace Haln::Port
