/*
 * Puts a simulated drum on the in-process MIDI driver and connects the two directions. Frames the
 * instrument sends go out through the driver's device, and the host's messages reach the
 * instrument through this endpoint. When the instrument reports its ports gone, the driver hides
 * the device for that time, renamed with a number if configured.
 */
#include "sim/virtual_drum.h"

#include <vector>

#include "image/bin_resource.h"

namespace Drovik::Sim {

CVirtualDrum::CVirtualDrum(Efra::MIDI::Driver::CVirtualDriver& driver, CSimSettings settings,
                           const uint8_t* image, uint32_t imageSize)
    : driver_(driver.weak_from_this()), renumber_(settings.faults.vanishRenumber) {
  if (image == nullptr) {
    const CBinResource builtIn;
    image = builtIn.GetData();
    imageSize = builtIn.GetSize();
  }
  device_ = driver.AddDevice(kSimulatorName);
  // The lambda holds its own copy of the device pointer, so it never goes through this.
  auto device = device_;
  instrument_ = std::make_unique<CSimInstrument>(
      std::move(settings), image, imageSize,
      [device](const std::vector<uint8_t>& frame) { device->SendToHost(frame); });
  instrument_->SetPortsGoneListener([this](std::chrono::milliseconds goneFor) { Vanish(goneFor); });
  device_->SetEndpoint(this);
}

CVirtualDrum::~CVirtualDrum() {
  // Detaches the endpoint so the device stops delivering host messages to a destroyed drum.
  device_->SetEndpoint(nullptr);
}

void CVirtualDrum::OnHostMessage(const std::vector<uint8_t>& message) {
  instrument_->OnHostMessage(message);
}

// The device object stays the drum's, so its replies always go to the ports
// the host has open now, and nowhere while it is gone.
void CVirtualDrum::Vanish(std::chrono::milliseconds goneFor) {
  const auto driver = driver_.lock();
  // Once the driver has expired, the ports no longer vanish.
  if (!driver) return;
  std::string name = kSimulatorName;
  // number_ starts at 1, so the first renumbered return is named "... 2".
  if (renumber_) name += " " + std::to_string(++number_);
  driver->Vanish(device_, goneFor, name);
}

void InstallSimulatedDrum(Efra::MIDI::Driver::CVirtualDriver& driver) {
  // Each call adds one drum, kept until the program exits.
  static std::vector<std::unique_ptr<CVirtualDrum>> drums;
  drums.push_back(std::make_unique<CVirtualDrum>(driver));
}

}  // namespace Drovik::Sim
