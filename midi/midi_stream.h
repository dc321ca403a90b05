// A MIDI input and output joined to the user-interface event loop: input
// buffers stay queued so that SysEx can arrive at any time, and everything
// received is handed to a target as events on the loop's thread.
//
// A message costs one wake of the loop: the backend's thread puts it in the
// input port's ring, the loop's watch over the port posts one call for all
// that waits, and the call hands each message to the target from a buffer of
// the stream's that goes back into the ring after. The call waits its turn
// among the loop's other events, so that a drum answering at once cannot keep
// a window from closing or painting. A send goes on the wire from the
// sender's thread when the backend allows, and reports its completion only
// when asked.
#pragma once

#include <wx/event.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "midi/input_watch.h"
#include "midi/midi_device.h"
#include "midi/midi_header.h"
#include "midi/midi_interfaces.h"
#include "midi/midi_settings.h"
#include "midi/sysex.h"

namespace Efra::MIDI {

// Whether a send posts EVT_MIDI_SYSEX_DONE once the block has left the output.
enum class SentReport { kNone, kPost };

class CStream : public IMIDIIn, public IMIDIOut, private IInputWakeSink {
 public:
  static constexpr int kBufferCount = 10;
  static constexpr uint32_t kBufferSize = 2048;

  // A side whose name is empty, unknown or refused stays closed. A null target
  // means the application object. Made, used and destroyed on the thread of
  // the event loop that serves the target.
  CStream(const CMIDISettings& settings, wxEvtHandler* target, int eventId);
  ~CStream() override;
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  // Sends the block and returns its sequence number; -1 when nothing is sent.
  // With kPost, EVT_MIDI_SYSEX_DONE follows with that number and tag.
  int32_t SendSysEx(const CSysEx& block, const void* tag, SentReport report = SentReport::kNone);
  // Returns once the block has left the output; posts nothing. Any thread.
  void SendSysExWait(const CSysEx& block);

  bool HasInput() const { return input_ != nullptr; }
  bool HasOutput() const { return output_ != nullptr; }

  // IMIDIIn, on the loop's thread while the stream takes its input.
  void OnOpen() override {}
  void OnClose() override {}
  void OnData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) override;
  void OnMoreData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) override;
  void OnError(uint8_t, uint8_t, uint8_t, uint32_t) override {}
  void OnLongData(Driver::BufferHeader* header, uint32_t time) override;
  void OnLongError(Driver::BufferHeader* header, uint32_t time) override;

  // IMIDIOut, on the output's own thread for a queued send.
  void OnDone(Driver::BufferHeader* header) override;
  void OnPositionCB(Driver::BufferHeader*, uintptr_t) override {}

 private:
  // What the input port handed back while it took one message: a buffer
  // (null for a short message) or a short message's bytes.
  struct Arrival {
    CMIDIHeader* buffer;
    bool complete;
    uint8_t status, data1, data2;
  };

  void OnInputWake() override;
  void TakeInput();
  // Hands the arrivals to the target in order; false when the stream was
  // closed by a handler, which must then touch nothing of it.
  bool HandOn();
  void QueueBuffer();

  std::unique_ptr<CMIDIIn> input_;
  std::unique_ptr<CMIDIOut> output_;
  // Every input buffer the stream has made; each is queued on the input,
  // waiting in arrivals_, being handed on, or spare.
  std::vector<std::unique_ptr<CMIDIHeader>> buffers_;
  std::vector<CMIDIHeader*> spare_;
  // A queue that keeps its storage: taken from next_, cleared once empty.
  std::vector<Arrival> arrivals_;
  size_t next_ = 0;
  CInputWatch* watch_ = nullptr;
  // Holds the posted call to TakeInput, which goes with it.
  wxEvtHandler relay_;
  bool takeDue_ = false;
  wxEvtHandler* target_;
  int eventId_;
  bool closing_ = false;  // on the loop's thread, as is everything that reads it
};

// The stream, or null when it cannot be made.
std::unique_ptr<CStream> CreateStream(const CMIDISettings& settings, wxEvtHandler* target,
                                      int eventId);

}  // namespace Efra::MIDI
