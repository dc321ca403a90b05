// One open MIDI input: the queue of buffers the owner hands in, filled from
// messages that a backend delivers, with every notification on the port's own
// callback thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "midi/driver/buffer_header.h"
#include "midi/driver/callback_thread.h"
#include "midi/driver/result_codes.h"
#include "midi/midi_interfaces.h"

namespace Efra::MIDI::Driver {

// Whatever feeds a port with messages (a backend's connection); destroying it
// must stop every further delivery.
class IInputSource {
 public:
  virtual ~IInputSource() = default;
};

class CInputPort {
 public:
  // sink may be null: the owner then polls the buffers' done flags.
  explicit CInputPort(IMIDIIn* sink);
  // Stops the source, then tells the sink the device is closed.
  ~CInputPort();
  CInputPort(const CInputPort&) = delete;
  CInputPort& operator=(const CInputPort&) = delete;

  // The device is open once its source is attached.
  void Attach(std::unique_ptr<IInputSource> source);

  Result Prepare(BufferHeader* header);
  Result Unprepare(BufferHeader* header);
  Result AddBuffer(BufferHeader* header);
  Result Start();
  // Stops input and returns every queued buffer to the sink before it returns.
  Result Reset();

  // Any thread. A SysEx chunk that ends without F7 is returned in its own
  // buffer and the next chunk continues the message in the next buffer.
  void Deliver(std::vector<uint8_t> message,
               std::chrono::milliseconds delay = std::chrono::milliseconds(0));

  size_t QueuedBuffers();

 private:
  void Consume(const std::vector<uint8_t>& message);
  void ConsumeSysEx(const std::vector<uint8_t>& chunk);
  BufferHeader* FrontBuffer();
  void ReturnFront();
  uint32_t Now() const;

  IMIDIIn* const sink_;
  std::mutex queueMutex_;
  std::deque<BufferHeader*> queue_;
  // Touched only on the callback thread.
  bool started_ = false;
  bool inSysEx_ = false;
  std::chrono::steady_clock::time_point startTime_;
  std::unique_ptr<IInputSource> source_;
  CCallbackThread thread_;  // last: stopped before anything it uses goes
};

}  // namespace Efra::MIDI::Driver
