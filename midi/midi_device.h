// Open MIDI devices, found by name: a device is open exactly as long as its
// object lives.
#pragma once

#include <memory>
#include <string>

#include "midi/driver/midi_driver.h"
#include "midi/midi_interfaces.h"

namespace Efra::MIDI {

class CMIDIIn;
class CMIDIOut;

// Thrown when a device cannot be opened; T picks the error texts.
template <class T>
class XMMBase {
 public:
  explicit XMMBase(Driver::Result code) : code_(code) {}
  Driver::Result GetCode() const { return code_; }
  // The text of the code, or "Unknown error"; returns the text call's result.
  Driver::Result GetText(std::string& text) const;

 private:
  Driver::Result code_;
};

class CMIDIIn {
 public:
  // Without a sink the owner polls its buffers.
  explicit CMIDIIn(int id) : CMIDIIn(id, nullptr) {}
  CMIDIIn(int id, IMIDIIn* sink);
  // The device of this name as listed while it is opened.
  CMIDIIn(const std::string& name, IMIDIIn* sink);
  CMIDIIn(const CMIDIIn&) = delete;
  CMIDIIn& operator=(const CMIDIIn&) = delete;

  Driver::Result PrepareHeader(Driver::BufferHeader* header) { return port_->Prepare(header); }
  Driver::Result UnprepareHeader(Driver::BufferHeader* header) { return port_->Unprepare(header); }
  Driver::Result AddBuffer(Driver::BufferHeader* header) { return port_->AddBuffer(header); }
  Driver::Result Start() { return port_->Start(); }
  Driver::Result Reset() { return port_->Reset(); }
  // What the owner's event loop watches, and what it calls then.
  int WakeFd() const { return port_->WakeFd(); }
  void TakeWake() { port_->TakeWake(); }
  bool TakeNext() { return port_->TakeNext(); }

 private:
  std::unique_ptr<Driver::CInputPort> port_;
};

class CMIDIOut {
 public:
  explicit CMIDIOut(int id) : CMIDIOut(id, nullptr) {}
  CMIDIOut(int id, IMIDIOut* sink);
  CMIDIOut(const std::string& name, IMIDIOut* sink);
  CMIDIOut(const CMIDIOut&) = delete;
  CMIDIOut& operator=(const CMIDIOut&) = delete;

  Driver::Result PrepareHeader(Driver::BufferHeader* header) { return port_->Prepare(header); }
  Driver::Result UnprepareHeader(Driver::BufferHeader* header) { return port_->Unprepare(header); }
  Driver::Result LongMsg(Driver::BufferHeader* header) { return port_->LongMsg(header); }
  Driver::Result SendNow(const uint8_t* data, size_t size) { return port_->SendNow(data, size); }
  Driver::Result Reset() { return port_->Reset(); }

 private:
  std::unique_ptr<Driver::COutputPort> port_;
};

// The id of the first device whose name equals name exactly, or -1.
int FindMIDIIn(const std::string& name);
int FindMIDIOut(const std::string& name);

// The named device opened with sink (none when null), or null when there is no
// such device or it cannot be opened.
std::unique_ptr<CMIDIIn> OpenMIDIIn(const std::string& name, IMIDIIn* sink);
std::unique_ptr<CMIDIOut> OpenMIDIOut(const std::string& name, IMIDIOut* sink);

}  // namespace Efra::MIDI
