// The chosen MIDI ports. The stream reads only the two names; the buffer
// figures are kept for the saved settings.
#pragma once

#include <string>

namespace Efra::MIDI {

struct CMIDISettings {
  std::string InName;
  std::string OutName;
  int BufferCnt = 8;
  int BufferSize = 2048;
};

}  // namespace Efra::MIDI
