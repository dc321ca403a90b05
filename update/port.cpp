/*
 * Copies each frame sent and each SysEx message received to the trace callback and the trace sink
 * before the MIDI port base handles it.
 */
#include "update/port.h"

CPort::~CPort() {
  // The base's stream pointer is cleared before the owned stream is deleted.
  Efra::Port::CPortMIDI::SetStream(nullptr);
  stream_.reset();
}

void CPort::SetStream(std::unique_ptr<Efra::MIDI::CStream> stream) {
  stream_ = std::move(stream);
  Efra::Port::CPortMIDI::SetStream(stream_.get());
}

int32_t CPort::Send(Haln::Port::CProtocolBase* protocol, Haln::Port::CMsgBuffer& buffer) {
  const size_t size = buffer.GetPos() / 8;
  if (trace_) trace_(true, buffer.GetData(), size);
  if (sink_ != nullptr) sink_->Write(true, buffer.GetData(), size);
  return CPortMIDI::Send(protocol, buffer);
}

void CPort::OnSysEx(Efra::MIDI::CEventSysEx& event) {
  // The data is fetched only when something watches.
  if (trace_ || sink_ != nullptr) {
    int32_t length = 0;
    const uint8_t* data = event.GetData(&length);
    if (trace_) trace_(false, data, static_cast<size_t>(length));
    if (sink_ != nullptr) sink_->Write(false, data, static_cast<size_t>(length));
  }
  CPortMIDI::OnSysEx(event);
}
