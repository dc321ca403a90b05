#include "sim/scaled_drum.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "protocol/timing.h"
#include "sim/virtual_drum.h"

namespace Drovik::Sim {

void InstallScaledSimulatedDrum(Efra::MIDI::Driver::CVirtualDriver& driver) {
  static std::vector<std::unique_ptr<CVirtualDrum>> drums;
  CSimSettings settings;
  const uint64_t scaled = uint64_t{settings.rebootMs} *
                          static_cast<uint64_t>(Timings().rebootPauseMs) /
                          static_cast<uint64_t>(Timing().rebootPauseMs);
  settings.rebootMs = std::max<uint32_t>(1, static_cast<uint32_t>(scaled));
  drums.push_back(std::make_unique<CVirtualDrum>(driver, settings));
}

}  // namespace Drovik::Sim
