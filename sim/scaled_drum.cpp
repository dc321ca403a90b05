#include "sim/scaled_drum.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "protocol/timing.h"
#include "sim/virtual_drum.h"

namespace Drovik::Sim {
namespace {

// The built-in drum answers at once unless DROVIK_SIM_LINK gives it a real
// link's time: "usb" (USB-MIDI at full speed) or "5pin" (a MIDI cable).
Efra::MIDI::Driver::LinkModel SimulatedLink() {
  using Efra::MIDI::Driver::LinkModel;
  const char* link = std::getenv("DROVIK_SIM_LINK");
  if (link == nullptr) return LinkModel::kInstant;
  if (std::strcmp(link, "usb") == 0) return LinkModel::kUsbFullSpeed;
  if (std::strcmp(link, "5pin") == 0) return LinkModel::kFivePin;
  return LinkModel::kInstant;
}

}  // namespace

void InstallScaledSimulatedDrum(Efra::MIDI::Driver::CVirtualDriver& driver) {
  static std::vector<std::unique_ptr<CVirtualDrum>> drums;
  CSimSettings settings;
  const uint64_t scaled = uint64_t{settings.rebootMs} *
                          static_cast<uint64_t>(Timings().rebootPauseMs) /
                          static_cast<uint64_t>(Timing().rebootPauseMs);
  settings.rebootMs = std::max<uint32_t>(1, static_cast<uint32_t>(scaled));
  drums.push_back(std::make_unique<CVirtualDrum>(driver, settings));
  const auto link = SimulatedLink();
  if (link != Efra::MIDI::Driver::LinkModel::kInstant) drums.back()->Device().SetLinkModel(link);
}

}  // namespace Drovik::Sim
