#include "midi/sysex.h"

namespace Efra::MIDI {

// Sent straight from the sender's buffer: a send either puts the bytes on the
// wire at once or copies them into a queued buffer of its own.
CSysEx::CSysEx(const uint8_t* source, int32_t size) : size_(size) {
  if (source == nullptr || size < 2 || source[0] != 0xF0 || source[size - 1] != 0xF7) return;
  data_ = source;
}

}  // namespace Efra::MIDI
