// A driver buffer with the stream's own two fields behind it: who sent it and
// which numbered send it is.
#pragma once

#include <cstdint>
#include <memory>

#include "midi/driver/buffer_header.h"

namespace Efra::MIDI {

class CMIDIHeader {
 public:
  explicit CMIDIHeader(uint32_t size);
  ~CMIDIHeader() { Release(); }
  CMIDIHeader(const CMIDIHeader&) = delete;
  CMIDIHeader& operator=(const CMIDIHeader&) = delete;

  // Frees the data; the record itself is its owner's to free.
  void Release();

  Driver::BufferHeader header;
  const void* tag = nullptr;  // the sender of a queued output buffer
  int32_t sequence = -1;      // the number of a queued output buffer
  bool postDone = false;      // whether its sender asked to hear that it left

 private:
  std::unique_ptr<uint8_t[]> storage_;
};

}  // namespace Efra::MIDI
