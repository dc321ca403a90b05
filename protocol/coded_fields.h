// Payload fields by kind. A coded word takes 3 bytes, a coded dword 5 and a
// coded run of n bytes ceil(8n / 7), each starting on a fresh byte and padded
// with zero bits; plain fields are big-endian bytes.
#pragma once

#include <cstdint>

#include "port/msg_buffer.h"

namespace Haln::Port {

// Decoded coded runs are unpacked here, shared by every message: the bytes stay
// valid until the next coded run is decoded.
constexpr uint32_t kSharedRunSize = 432;

void WriteCoded16(CMsgBuffer& buffer, uint16_t value);
void WriteCoded32(CMsgBuffer& buffer, uint32_t value);
uint16_t ReadCoded16(CMsgBuffer& buffer);
uint32_t ReadCoded32(CMsgBuffer& buffer);
void WriteRun(CMsgBuffer& buffer, const uint8_t* data, uint32_t n, bool coded);
// Coded: the bytes unpacked into the shared run buffer. Plain: the bytes inside
// the buffer's own storage. A run longer than the shared buffer, or than the
// bytes received, marks the buffer overrun and is not copied.
const uint8_t* ReadRun(CMsgBuffer& buffer, uint32_t n, bool coded);

// A word or dword field in the form the message's coded flag asks for.
inline void WriteWordField(CMsgBuffer& buffer, uint16_t value, bool coded) {
  coded ? WriteCoded16(buffer, value) : buffer.WriteWord(value);
}
inline void WriteDwordField(CMsgBuffer& buffer, uint32_t value, bool coded) {
  coded ? WriteCoded32(buffer, value) : buffer.WriteDword(value);
}
inline uint16_t ReadWordField(CMsgBuffer& buffer, bool coded) {
  return coded ? ReadCoded16(buffer) : buffer.ReadWord();
}
inline uint32_t ReadDwordField(CMsgBuffer& buffer, bool coded) {
  return coded ? ReadCoded32(buffer) : buffer.ReadDword();
}

}  // namespace Haln::Port
