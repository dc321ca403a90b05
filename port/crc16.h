// CRC-16 with polynomial 0x1021, most significant bit first, initial value
// 0xFFFF, no reflection, no final XOR. A frame carries bits 15 to 9 of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Haln::Port {

uint16_t Crc16(const uint8_t* data, size_t size);

// The checksum byte of a frame whose bytes before the checksum are data.
inline uint8_t FrameChecksum(const uint8_t* data, size_t size) {
  return static_cast<uint8_t>((Crc16(data, size) >> 9) & 0x7F);
}

}  // namespace Haln::Port
