// The in-process devices behind a driver that is not the in-process one, as
// a real MIDI system's would be: nothing can tell the simulated drum from a
// real one, so a stand-in image is guarded as for a real drum.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "midi/driver/midi_driver.h"

namespace Drovik::Test {

class CRealLookingDriver final : public Efra::MIDI::Driver::IDriver {
 public:
  explicit CRealLookingDriver(std::shared_ptr<IDriver> devices) : devices_(std::move(devices)) {}
  std::vector<std::string> InputNames() override { return devices_->InputNames(); }
  std::vector<std::string> OutputNames() override { return devices_->OutputNames(); }
  Efra::MIDI::Driver::Result OpenInput(
      int id, Efra::MIDI::IMIDIIn* sink,
      std::unique_ptr<Efra::MIDI::Driver::CInputPort>& port) override {
    return devices_->OpenInput(id, sink, port);
  }
  Efra::MIDI::Driver::Result OpenOutput(
      int id, Efra::MIDI::IMIDIOut* sink,
      std::unique_ptr<Efra::MIDI::Driver::COutputPort>& port) override {
    return devices_->OpenOutput(id, sink, port);
  }

 private:
  std::shared_ptr<IDriver> devices_;
};

}  // namespace Drovik::Test
