// The application's port: the SysEx port of the drum's device number, with
// frames of at most 128 bytes, owning the MIDI stream it sends through.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "port/port_midi.h"
#include "trace/trace_sink.h"

class CPort : public Efra::Port::CPortMIDI {
 public:
  static constexpr uint8_t kDevice = Haln::Port::kDrumDevice;

  // The one device behind the port, as messages name it.
  class CDevice {
   public:
    const char* GetName() const { return "Device"; }
  };

  // Sees every frame sent (out true) and every SysEx message received, as
  // bytes, before the port acts on it.
  using Trace = std::function<void(bool out, const uint8_t* data, size_t size)>;
  // Sees every state the engine ("engine") or the driver ("driver") enters.
  using StateTrace = std::function<void(const char* machine, int number, const char* name)>;
  // Sees what the engine or the driver notes beside its states, e.g. a reply
  // it ignores.
  using NoteTrace = std::function<void(const std::string& text)>;

  CPort() : CPortMIDI(kDevice) {}
  // Deletes the stream before the port itself goes.
  ~CPort() override;

  // Takes the stream over; it lives as long as the port.
  void SetStream(std::unique_ptr<Efra::MIDI::CStream> stream);
  uint32_t MaxMessageSize() const override { return 128; }
  virtual bool IsConnected() { return true; }
  const CDevice& GetDevice() const { return device_; }

  void SetTrace(Trace trace) { trace_ = std::move(trace); }
  void SetStateTrace(StateTrace trace) { stateTrace_ = std::move(trace); }
  void TraceState(const char* machine, int number, const char* name) const {
    if (stateTrace_) stateTrace_(machine, number, name);
    if (sink_ != nullptr) sink_->WriteState(machine, number, name);
  }
  void SetNoteTrace(NoteTrace trace) { noteTrace_ = std::move(trace); }
  void TraceNote(const std::string& text) const {
    if (noteTrace_) noteTrace_(text);
    if (sink_ != nullptr) sink_->WriteNote(text);
  }
  // The trace kept for a bug report, beside the watchers above: every frame,
  // state and note goes there too. Not owned; null for none.
  void SetTraceSink(Drovik::ITraceSink* sink) { sink_ = sink; }
  int32_t Send(Haln::Port::CProtocolBase* protocol, Haln::Port::CMsgBuffer& buffer) override;

 protected:
  void OnSysEx(Efra::MIDI::CEventSysEx& event) override;

 private:
  std::unique_ptr<Efra::MIDI::CStream> stream_;
  CDevice device_;
  Trace trace_;
  StateTrace stateTrace_;
  NoteTrace noteTrace_;
  Drovik::ITraceSink* sink_ = nullptr;
};
