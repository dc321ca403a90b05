// A MIDI input and output joined to the user-interface event loop: input
// buffers stay queued so that SysEx can arrive at any time, and everything
// received or completed is posted to a target as events.
#pragma once

#include <wx/event.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "midi/midi_device.h"
#include "midi/midi_header.h"
#include "midi/midi_interfaces.h"
#include "midi/midi_settings.h"
#include "midi/sysex.h"

namespace Efra::MIDI {

class CStream : public IMIDIIn, public IMIDIOut {
 public:
  static constexpr int kBufferCount = 10;
  static constexpr uint32_t kBufferSize = 2048;

  // A side whose name is empty, unknown or refused stays closed. A null target
  // means the application object.
  CStream(const CMIDISettings& settings, wxEvtHandler* target, int eventId);
  ~CStream() override;
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  // Queues the block and returns its sequence number at once; EVT_MIDI_SYSEX_DONE
  // follows with that number and tag. -1 when nothing is sent.
  int32_t SendSysEx(const CSysEx& block, const void* tag);
  // Returns once the block has left the output; posts nothing.
  void SendSysExWait(const CSysEx& block);

  bool HasInput() const { return input_ != nullptr; }
  bool HasOutput() const { return output_ != nullptr; }

  // IMIDIIn, on the driver's callback thread.
  void OnOpen() override {}
  void OnClose() override {}
  void OnData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) override;
  void OnMoreData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) override;
  void OnError(uint8_t, uint8_t, uint8_t, uint32_t) override {}
  void OnLongData(Driver::BufferHeader* header, uint32_t time) override;
  void OnLongError(Driver::BufferHeader* header, uint32_t time) override;

  // IMIDIOut, on the driver's callback thread.
  void OnDone(Driver::BufferHeader* header) override;
  void OnPositionCB(Driver::BufferHeader*, uintptr_t) override {}

 private:
  void PostSysEx(Driver::BufferHeader* header, bool complete);
  void Requeue();
  void QueueNewBuffer(int slot);

  std::unique_ptr<CMIDIIn> input_;
  std::unique_ptr<CMIDIOut> output_;
  std::array<std::unique_ptr<CMIDIHeader>, kBufferCount> buffers_;
  int ringIndex_ = 0;
  wxEvtHandler* target_;
  int eventId_;
  std::atomic<bool> closing_{false};
};

// The stream, or null when it cannot be made.
std::unique_ptr<CStream> CreateStream(const CMIDISettings& settings, wxEvtHandler* target,
                                      int eventId);

}  // namespace Efra::MIDI
