// The simulated drum on the in-process MIDI backend: a device named
// "Vantor Drovik Simulator" whose far end is the instrument.
#pragma once

#include <memory>
#include <string>

#include "midi/driver/virtual_driver.h"
#include "sim/sim_instrument.h"

namespace Drovik::Sim {

constexpr const char* kSimulatorName = "Vantor Drovik Simulator";

class CVirtualDrum : public Efra::MIDI::Driver::IVirtualEndpoint {
 public:
  // Adds the device to the driver. image null: the built-in OS image.
  CVirtualDrum(Efra::MIDI::Driver::CVirtualDriver& driver, CSimSettings settings = {},
               const uint8_t* image = nullptr, uint32_t imageSize = 0);
  ~CVirtualDrum() override;

  void OnHostMessage(const std::vector<uint8_t>& message) override;

  CSimInstrument& Instrument() { return *instrument_; }
  Efra::MIDI::Driver::CVirtualDevice& Device() { return *device_; }

 private:
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDevice> device_;
  std::unique_ptr<CSimInstrument> instrument_;
};

// Puts a simulated drum, living as long as the program, into a virtual driver:
// what DROVIK_MIDI_API=sim offers.
void InstallSimulatedDrum(Efra::MIDI::Driver::CVirtualDriver& driver);

}  // namespace Drovik::Sim
