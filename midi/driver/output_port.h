// One open MIDI output. A message goes on the wire from the sender's own
// thread when the wire never makes a sender wait and nothing queued is still
// to go; otherwise long messages are sent in order on a thread of the port's
// own, and each comes back to the sink through OnDone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "midi/driver/buffer_header.h"
#include "midi/driver/callback_thread.h"
#include "midi/driver/result_codes.h"
#include "midi/midi_interfaces.h"

namespace Efra::MIDI::Driver {

// A backend's way of putting one message on the wire.
class IOutputSink {
 public:
  virtual ~IOutputSink() = default;
  virtual void Send(const uint8_t* data, size_t size) = 0;
  // False while a send may block for as long as the link takes: such sends
  // go through the port's own thread.
  virtual bool SendsAtOnce() { return true; }
};

class COutputPort {
 public:
  // sink may be null: the owner then polls the buffers' done flags.
  COutputPort(IMIDIOut* sink, std::unique_ptr<IOutputSink> wire);
  // Sends what is queued, tells the sink the device is closed, then lets the wire go.
  ~COutputPort();
  COutputPort(const COutputPort&) = delete;
  COutputPort& operator=(const COutputPort&) = delete;

  // Puts the message on the wire before returning and tells the sink
  // nothing; kStillPlaying, with nothing sent, when it must be queued instead.
  Result SendNow(const uint8_t* data, size_t size);

  Result Prepare(BufferHeader* header);
  // Waits until the sink's OnDone for this header has returned, so that a
  // sender polling the done flag may free the header once this returns.
  Result Unprepare(BufferHeader* header);
  Result LongMsg(BufferHeader* header);
  // Returns every queued buffer unsent before it returns.
  Result Reset();

 private:
  CCallbackThread& Thread();
  void Complete(BufferHeader* header);

  IMIDIOut* const sink_;
  std::unique_ptr<IOutputSink> wire_;
  // Held while a message goes on the wire, so that a send at once cannot
  // pass one queued before it.
  std::mutex wireMutex_;
  int queued_ = 0;  // under wireMutex_
  std::atomic<bool> resetting_{false};
  // Held while a buffer is marked done and handed to the sink; recursive
  // because the sink may unprepare the header from inside OnDone.
  std::recursive_mutex doneMutex_;
  std::mutex threadMutex_;
  // Made for the first queued send. Last: stopped before anything it uses goes.
  std::unique_ptr<CCallbackThread> thread_;
};

}  // namespace Efra::MIDI::Driver
