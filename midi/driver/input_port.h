// One open MIDI input: the queue of buffers the owner hands in, filled from
// messages that a backend delivers. A backend hands a message over on its own
// thread without waiting (a ring and, when the ring was empty, one wake); the
// owner's event loop watches WakeFd and takes the messages on its own thread,
// where every notification to the sink then runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "midi/driver/buffer_header.h"
#include "midi/driver/message_ring.h"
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

  // The owner's thread, as is everything below but Deliver.
  Result Prepare(BufferHeader* header);
  Result Unprepare(BufferHeader* header);
  Result AddBuffer(BufferHeader* header);
  Result Start();
  // Stops input and returns every queued buffer to the sink before it returns.
  Result Reset();

  // The backend's thread, one at a time: never blocks nor allocates. A
  // message that finds the ring full is lost, as with a driver out of buffers.
  void Deliver(const uint8_t* data, size_t size);

  // Readable while messages wait for TakeNext.
  int WakeFd() const { return wakeFd_; }
  // Clears WakeFd's readiness; call before taking what waits.
  void TakeWake();
  // Hands the oldest waiting message to the sink; false when none waits. A
  // SysEx chunk that ends without F7 is returned in its own buffer and the
  // next chunk continues the message in the next buffer.
  bool TakeNext();

  size_t QueuedBuffers() const { return queue_.size(); }

 private:
  void Consume(const std::vector<uint8_t>& message);
  void ConsumeSysEx(const std::vector<uint8_t>& chunk);
  BufferHeader* FrontBuffer();
  void ReturnFront();
  uint32_t Now() const;

  IMIDIIn* const sink_;
  CMessageRing ring_;
  const int wakeFd_;
  std::atomic<bool> woken_{false};
  std::vector<uint8_t> message_;  // the one being taken, its storage reused
  std::deque<BufferHeader*> queue_;
  bool started_ = false;
  bool inSysEx_ = false;
  std::chrono::steady_clock::time_point startTime_;
  std::unique_ptr<IInputSource> source_;
};

}  // namespace Efra::MIDI::Driver
