// A hostile link for tests and fuzzers: sees each message that crosses a
// virtual device, either way, before the link's faults, and decides whether
// it goes on. What it keeps back it may drop, hold or answer in its own way.
#pragma once

#include <cstdint>
#include <vector>

namespace Efra::MIDI::Driver {

class IMessageInterceptor {
 public:
  virtual ~IMessageInterceptor() = default;
  // toHost: from the far end to the host. Called on the sender's thread,
  // which may hold the far end's own lock: an interceptor that answers or
  // sends in the message's place does it later, never from inside this call.
  // False takes the message off the link.
  virtual bool Passes(bool toHost, const std::vector<uint8_t>& message) = 0;
};

}  // namespace Efra::MIDI::Driver
