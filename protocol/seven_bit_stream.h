// Packs bits, most significant first, into the low seven bits of successive
// bytes, as MIDI System Exclusive data requires: stream bit k lives in byte
// k / 7 at mask 0x40 >> (k % 7). Bit 7 of a byte is never read and always
// written as 0.
#pragma once

#include <cstdint>

#include "port/msg_buffer.h"

namespace Haln::Port {

class C7BitStream {
 public:
  // Starts at the buffer's current byte; the buffer itself does not move.
  void Attach(CMsgBuffer& buffer);

  void PutBit(bool bit);
  void PutBits(uint32_t value, uint32_t n);
  void PutByte(uint8_t value) { PutBits(value, 8); }
  // Bits past the end of the received bytes read as 0 and mark the stream overrun.
  bool GetBit();
  uint32_t GetBits(uint32_t n);
  uint8_t GetByte() { return static_cast<uint8_t>(GetBits(8)); }
  uint32_t GetByteCount() const { return count_ / 7; }
  bool Overrun() const { return overrun_; }

 private:
  uint32_t count_ = 0;
  uint8_t* data_ = nullptr;
  uint32_t available_ = 0;  // bytes from the start to the end of the buffer's length
  bool overrun_ = false;
};

}  // namespace Haln::Port
