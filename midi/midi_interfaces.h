// The notifications a MIDI device hands to its owner. An input's arrive on the
// thread that takes its messages (the owner's event loop); an output's OnDone
// on the output's own thread. Opening and closing are told on the thread that
// opens or closes.
#pragma once

#include <cstdint>

#include "midi/driver/buffer_header.h"

namespace Efra::MIDI {

class IMIDIIn {
 public:
  virtual ~IMIDIIn() = default;
  virtual void OnOpen() = 0;
  virtual void OnClose() = 0;
  // time: milliseconds since input was started
  virtual void OnData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) = 0;
  virtual void OnMoreData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) = 0;
  virtual void OnError(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) = 0;
  virtual void OnLongData(Driver::BufferHeader* header, uint32_t time) = 0;
  virtual void OnLongError(Driver::BufferHeader* header, uint32_t time) = 0;
};

class IMIDIOut {
 public:
  virtual ~IMIDIOut() = default;
  virtual void OnClose() = 0;
  virtual void OnDone(Driver::BufferHeader* header) = 0;
  virtual void OnOpen() = 0;
  virtual void OnPositionCB(Driver::BufferHeader* header, uintptr_t param) = 0;
};

}  // namespace Efra::MIDI
