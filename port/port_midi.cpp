#include "port/port_midi.h"

#include "midi/sysex.h"
#include "port/port_errors.h"

namespace Efra::Port {

using Haln::Port::CMsgBuffer;
using Haln::Port::CProtocolBase;

CPortMIDI::CPortMIDI(uint8_t device) : CPortMIDIBase(device) {
  Bind(MIDI::EVT_MIDI_SYSEX, [this](MIDI::CEventSysEx& event) { OnSysEx(event); });
  Bind(MIDI::EVT_MIDI_SYSEX_DONE, &CPortMIDI::OnSysExDone, this);
}

int32_t CPortMIDI::Send(CProtocolBase* protocol, CMsgBuffer& buffer) {
  if (stream_ == nullptr) return -1;
  const MIDI::CSysEx block(buffer.GetData(), static_cast<int32_t>(buffer.GetPos() / 8));
  return stream_->SendSysEx(
      block, protocol, protocol->AsksForSent() ? MIDI::SentReport::kPost : MIDI::SentReport::kNone);
}

int32_t CPortMIDI::SendWait(CProtocolBase*, CMsgBuffer& buffer) {
  if (stream_ != nullptr) {
    stream_->SendSysExWait(
        MIDI::CSysEx(buffer.GetData(), static_cast<int32_t>(buffer.GetPos() / 8)));
  }
  return 1;
}

const char* CPortMIDI::ErrorText(uint32_t code) const {
  switch (code) {
    case Haln::Port::kPortOk: return "OK";
    case Haln::Port::kMidiError: return "MIDI Error";
    case Haln::Port::kNotOurMidiMessage: return "Not a Tesmar MIDI Message";
    case Haln::Port::kUnknownMidiMessage: return "Unknown MIDI Message";
    default: return "Unknown MIDI Error";
  }
}

// A rejected frame is dropped without a report, whatever the buffer's flag.
void CPortMIDI::OnSysEx(MIDI::CEventSysEx& event) {
  int32_t length = 0;
  // Receive only reads; the buffer is a view of the event's bytes.
  auto* data = const_cast<uint8_t*>(event.GetData(&length));
  CMsgBuffer buffer(data, static_cast<uint32_t>(length) * 8);
  Receive(buffer);
}

// The sender may have been unregistered, and destroyed, since it sent.
void CPortMIDI::OnSysExDone(MIDI::CEventSysExDone& event) {
  if (!IsRegistered(event.GetTag())) return;
  auto* protocol = static_cast<CProtocolBase*>(const_cast<void*>(event.GetTag()));
  protocol->OnSent(event.GetSequence());
}

}  // namespace Efra::Port
