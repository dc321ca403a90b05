// Test frames: a whole SysEx frame around a payload, with its checksum, and a
// way to feed received bytes to a port exactly as long as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "port/port_base.h"

namespace Drovik::Test {

std::vector<uint8_t> MakeFrame(uint8_t protocol, uint8_t version, uint8_t type,
                               const std::vector<uint8_t>& payload, uint8_t device = 0x1A);

// Receives a copy of exactly the frame's size, so that AddressSanitizer sees
// any read past its end.
uint32_t ReceiveExact(Haln::Port::CPortBase& port, const std::vector<uint8_t>& frame);

// Encodes a message through its protocol's port and returns the frame.
template <class Message>
std::vector<uint8_t> Encoded(Message&& message) {
  uint8_t storage[1024] = {};
  Haln::Port::CMsgBuffer buffer(storage, sizeof storage * 8);
  const uint32_t size = message.Encode(buffer);
  return std::vector<uint8_t>(storage, storage + size);
}

}  // namespace Drovik::Test
