// One open MIDI output: long messages are sent in order on the port's own
// callback thread, and each comes back to the sink through OnDone.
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

// A backend's way of putting one message on the wire. Runs on the port's
// callback thread; may block as long as the link takes.
class IOutputSink {
 public:
  virtual ~IOutputSink() = default;
  virtual void Send(const uint8_t* data, size_t size) = 0;
};

class COutputPort {
 public:
  // sink may be null: the owner then polls the buffers' done flags.
  COutputPort(IMIDIOut* sink, std::unique_ptr<IOutputSink> wire);
  // Sends what is queued, tells the sink the device is closed, then lets the wire go.
  ~COutputPort();
  COutputPort(const COutputPort&) = delete;
  COutputPort& operator=(const COutputPort&) = delete;

  Result Prepare(BufferHeader* header);
  // Waits until the sink's OnDone for this header has returned, so that a
  // sender polling the done flag may free the header once this returns.
  Result Unprepare(BufferHeader* header);
  Result LongMsg(BufferHeader* header);
  // Returns every queued buffer unsent before it returns.
  Result Reset();

 private:
  void Complete(BufferHeader* header);

  IMIDIOut* const sink_;
  std::unique_ptr<IOutputSink> wire_;
  std::atomic<bool> resetting_{false};
  // Held while a buffer is marked done and handed to the sink; recursive
  // because the sink may unprepare the header from inside OnDone.
  std::recursive_mutex doneMutex_;
  CCallbackThread thread_;  // last: stopped before anything it uses goes
};

}  // namespace Efra::MIDI::Driver
