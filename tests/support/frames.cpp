/*
 * Builds test SysEx frames as a seven-byte header (0xF0 0x33 0x7F, device, protocol, version,
 * type), the payload, a checksum and 0xF7. ReceiveExact feeds bytes to a port from a heap copy
 * exactly as long as the frame.
 */
#include "tests/support/frames.h"

#include <memory>

#include "port/crc16.h"

namespace Drovik::Test {

std::vector<uint8_t> MakeFrame(uint8_t protocol, uint8_t version, uint8_t type,
                               const std::vector<uint8_t>& payload, uint8_t device) {
  std::vector<uint8_t> frame;
  // Seven header bytes plus checksum and 0xF7: an 18-byte payload makes a 27-byte frame.
  frame.reserve(payload.size() + 9);
  for (uint8_t byte :
       {uint8_t{0xF0}, uint8_t{0x33}, uint8_t{0x7F}, device, protocol, version, type}) {
    frame.push_back(byte);
  }
  for (uint8_t byte : payload) frame.push_back(byte);
  // The checksum covers every byte pushed so far, the 0xF0 included.
  frame.push_back(Haln::Port::FrameChecksum(frame.data(), frame.size()));
  frame.push_back(0xF7);
  return frame;
}

uint32_t ReceiveExact(Haln::Port::CPortBase& port, const std::vector<uint8_t>& frame) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
  std::copy(frame.begin(), frame.end(), exact.get());
  // The buffer's size is given as eight per byte, as Encoded does with its storage.
  Haln::Port::CMsgBuffer buffer(exact.get(), static_cast<uint32_t>(frame.size() * 8));
  return port.Receive(buffer);
}

}  // namespace Drovik::Test
