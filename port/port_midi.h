// The SysEx port bound to a MIDI stream: sends frames through the stream and
// receives the stream's events on the user-interface thread.
#pragma once

#include <wx/event.h>

#include "midi/midi_events.h"
#include "midi/midi_stream.h"
#include "port/port_midi_base.h"

namespace Efra::Port {

class CPortMIDI : public wxEvtHandler, public Haln::Port::CPortMIDIBase {
 public:
  explicit CPortMIDI(uint8_t device);
  ~CPortMIDI() override = default;

  // The stream to send through; not owned here.
  void SetStream(MIDI::CStream* stream) { stream_ = stream; }
  MIDI::CStream* GetStream() const { return stream_; }

  // Before a stream is attached nothing is sent: Send gives -1.
  int32_t Send(Haln::Port::CProtocolBase* protocol, Haln::Port::CMsgBuffer& buffer) override;
  int32_t SendWait(Haln::Port::CProtocolBase* protocol, Haln::Port::CMsgBuffer& buffer) override;
  uint32_t MaxMessageSize() const override { return 1024; }
  const char* ErrorText(uint32_t code) const override;

 protected:
  virtual void OnSysEx(MIDI::CEventSysEx& event);
  void OnSysExDone(MIDI::CEventSysExDone& event);

 private:
  MIDI::CStream* stream_ = nullptr;
};

}  // namespace Efra::Port
