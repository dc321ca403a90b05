// The simulated drum on the in-process MIDI backend: a device named
// "Vantor Drovik Simulator" whose far end is the instrument.
#pragma once

#include <memory>
#include <string>

#include "midi/driver/virtual_driver.h"
#include "midi/product_names.h"
#include "sim/sim_instrument.h"

namespace Drovik::Sim {

using Drovik::kSimulatorName;

class CVirtualDrum : public Efra::MIDI::Driver::IVirtualEndpoint {
 public:
  // Adds the device to the driver. image null: the built-in OS image. When
  // its ports vanish (at restarts, at a power cut), it is through the driver,
  // which must then be owned by a shared pointer (as UseDriver takes it);
  // once the driver is gone they no longer vanish.
  CVirtualDrum(Efra::MIDI::Driver::CVirtualDriver& driver, CSimSettings settings = {},
               const uint8_t* image = nullptr, uint32_t imageSize = 0);
  ~CVirtualDrum() override;

  void OnHostMessage(const std::vector<uint8_t>& message) override;

  CSimInstrument& Instrument() { return *instrument_; }
  // The same device all along, renamed when it comes back renumbered.
  Efra::MIDI::Driver::CVirtualDevice& Device() { return *device_; }
  // For unplugging it through the driver.
  const std::shared_ptr<Efra::MIDI::Driver::CVirtualDevice>& DeviceHandle() const {
    return device_;
  }

 private:
  void Vanish(std::chrono::milliseconds goneFor);

  std::shared_ptr<Efra::MIDI::Driver::CVirtualDevice> device_;
  std::weak_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_;
  bool renumber_;
  uint32_t number_ = 1;  // the number of the last return; under the drum's lock
  std::unique_ptr<CSimInstrument> instrument_;
};

// Puts a simulated drum, living as long as the program, into a virtual driver:
// what DROVIK_MIDI_API=sim offers.
void InstallSimulatedDrum(Efra::MIDI::Driver::CVirtualDriver& driver);

}  // namespace Drovik::Sim
