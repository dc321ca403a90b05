#include "sim/virtual_drum.h"

#include <vector>

#include "update/bin_resource.h"

namespace Drovik::Sim {

CVirtualDrum::CVirtualDrum(Efra::MIDI::Driver::CVirtualDriver& driver, CSimSettings settings,
                           const uint8_t* image, uint32_t imageSize) {
  if (image == nullptr) {
    const CBinResource builtIn;
    image = builtIn.GetData();
    imageSize = builtIn.GetSize();
  }
  device_ = driver.AddDevice(kSimulatorName);
  auto device = device_;
  instrument_ = std::make_unique<CSimInstrument>(
      std::move(settings), image, imageSize,
      [device](const std::vector<uint8_t>& frame) { device->SendToHost(frame); });
  device_->SetEndpoint(this);
}

CVirtualDrum::~CVirtualDrum() {
  device_->SetEndpoint(nullptr);
}

void CVirtualDrum::OnHostMessage(const std::vector<uint8_t>& message) {
  instrument_->OnHostMessage(message);
}

void InstallSimulatedDrum(Efra::MIDI::Driver::CVirtualDriver& driver) {
  static std::vector<std::unique_ptr<CVirtualDrum>> drums;
  drums.push_back(std::make_unique<CVirtualDrum>(driver));
}

}  // namespace Drovik::Sim
