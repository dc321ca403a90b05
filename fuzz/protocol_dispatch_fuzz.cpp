// Frames that pass the port's checks, built around arbitrary payloads, so that
// every decoder and handler of the three protocols sees hostile fields.
//
//   input:  protocol selector, version, type, payload...
#include <cstdint>
#include <cstring>
#include <memory>

#include "port/crc16.h"
#include "tests/support/protocol_sinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  static const uint8_t kProtocols[4] = {2, 6, 7, 0};
  const size_t payload = size - 3;
  const size_t length = payload + 9;
  std::unique_ptr<uint8_t[]> frame(new uint8_t[length]);
  const uint8_t header[7] = {0xF0, 0x33, 0x7F, 0x1A, kProtocols[data[0] & 3], data[1], data[2]};
  std::memcpy(frame.get(), header, sizeof header);
  if (payload > 0) std::memcpy(frame.get() + 7, data + 3, payload);
  frame[length - 2] = Haln::Port::FrameChecksum(frame.get(), length - 2);
  frame[length - 1] = 0xF7;
  Haln::Port::CMsgBuffer buffer(frame.get(), static_cast<uint32_t>(length * 8));
  static Drovik::Test::CSinkPort sinks;
  sinks.Port().Receive(buffer);
  return 0;
}
