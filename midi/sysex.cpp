#include "midi/sysex.h"

#include <cstring>

namespace Efra::MIDI {

CSysEx::CSysEx(const uint8_t* source, int32_t size) : size_(size) {
  if (source == nullptr || size < 2 || source[0] != 0xF0 || source[size - 1] != 0xF7) return;
  data_ = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
  std::memcpy(data_.get(), source, static_cast<size_t>(size));
  count_ = 1;
}

}  // namespace Efra::MIDI
