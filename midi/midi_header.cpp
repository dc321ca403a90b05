#include "midi/midi_header.h"

namespace Efra::MIDI {

CMIDIHeader::CMIDIHeader(uint32_t size) : storage_(std::make_unique<uint8_t[]>(size)) {
  header.data = storage_.get();
  header.bufferLength = size;
}

void CMIDIHeader::Release() {
  storage_.reset();
  header.data = nullptr;
  tag = nullptr;
}

}  // namespace Efra::MIDI
