// The port's result codes; 0 is success. Their texts come from GetErrorText.
#pragma once

#include <cstdint>

namespace Haln::Port {

enum PortError : uint32_t {
  kPortOk = 0,
  kPortFailure = 1,
  kMessageCrcError = 2,
  kBufferSizeError = 3,
  kUnknownProtocol = 4,
  kUnregisteredProtocol = 5,
  kSendFailed = 6,
  kUnknownMessage = 7,
  // Reported by ports of other kinds while their device restarts or stands
  // idle; the MIDI port never reports them, but a protocol must let them pass
  // where a restart is expected.
  kDeviceRestarting = 19,
  kDeviceIdle = 21,
  kMidiError = 46,
  kNotOurMidiMessage = 47,
  kUnknownMidiMessage = 48,
};

}  // namespace Haln::Port
