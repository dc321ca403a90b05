#include "midi/midi_header.h"

namespace Efra::MIDI {

// The driver writes the bytes before anyone reads them: no need to clear them.
CMIDIHeader::CMIDIHeader(uint32_t size) : storage_(new uint8_t[size]) {
  header.data = storage_.get();
  header.bufferLength = size;
}

void CMIDIHeader::Release() {
  storage_.reset();
  header.data = nullptr;
  tag = nullptr;
}

}  // namespace Efra::MIDI
