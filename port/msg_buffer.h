// A cursor over caller-owned bytes, addressed by bit, most significant bit
// first, so that byte-aligned use is plain big-endian. Frames are written and
// read through it.
//
//   bit index:  0 1 2 3 4 5 6 7 | 8 9 ...
//   byte 0:     MSB ......... LSB | byte 1 ...
//
// Writes do not check bounds: writers size their storage for the frames they
// build. Reads never go past the length given to the constructor: a read
// beyond it yields zero bits and marks the buffer overrun, and whoever decodes
// a received frame drops a message whose decoding overran.
#pragma once

#include <cstdint>

namespace Haln::Port {

class CMsgBuffer {
 public:
  CMsgBuffer(uint8_t* data, uint32_t bitLength) : data_(data), length_(bitLength) {}

  uint32_t GetPos() const { return position_; }
  uint32_t SetPos(uint32_t position);
  uint8_t* GetData() const { return data_; }
  uint32_t GetBitLength() const { return length_; }

  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  void WriteByte(uint8_t value);
  void WriteWord(uint16_t value);
  void WriteDword(uint32_t value);

  // Random access: n is 1 to 32, and the position does not move.
  uint32_t ReadBits(uint32_t index, uint32_t n);
  void WriteBits(uint32_t index, uint32_t value, uint32_t n);

  bool Overrun() const { return overrun_; }
  void MarkOverrun() { overrun_ = true; }

 private:
  uint8_t ReadPiece(uint32_t index, uint32_t k);
  void WritePiece(uint32_t index, uint8_t value, uint32_t k);

  uint32_t position_ = 0;
  uint8_t* data_;
  uint32_t length_;
  bool overrun_ = false;
};

}  // namespace Haln::Port
