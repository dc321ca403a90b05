// The period of the JACK server the program's MIDI goes through. A message
// between JACK clients waits for the server's next cycle, so every exchange
// with the drum costs about a period each way: the period says how long an
// update takes. PipeWire's JACK library answers with its current quantum.
#pragma once

#include <cstdint>
#include <optional>

namespace Efra::MIDI::Driver {

struct ServerPeriod {
  uint32_t frames = 0;      // in one cycle of the server
  uint32_t sampleRate = 0;  // frames a second

  double Seconds() const { return sampleRate == 0 ? 0.0 : double(frames) / sampleRate; }
  bool operator==(const ServerPeriod& other) const {
    return frames == other.frames && sampleRate == other.sampleRate;
  }
};

// Asks the JACK server that a new client would reach (JACK_DEFAULT_SERVER
// names it), without starting one; nothing when none runs.
std::optional<ServerPeriod> AskJackPeriod();

// The period of the MIDI system in use: JACK's, asked now; nothing for ALSA,
// the in-process devices or no system at all, where no cycle holds a message.
std::optional<ServerPeriod> CurrentPeriod();

}  // namespace Efra::MIDI::Driver
