// Arbitrary bytes, as a MIDI input could deliver them, into the port.
#include <cstdint>
#include <cstring>
#include <memory>

#include "tests/support/protocol_sinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size: a read past it is a finding.
  std::unique_ptr<uint8_t[]> frame(new uint8_t[size]);
  if (size > 0) std::memcpy(frame.get(), data, size);
  Haln::Port::CMsgBuffer buffer(frame.get(), static_cast<uint32_t>(size * 8));
  static Drovik::Test::CSinkPort sinks;
  sinks.Port().Receive(buffer);
  return 0;
}
