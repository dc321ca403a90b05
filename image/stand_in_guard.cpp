#include "image/stand_in_guard.h"

#include <cstring>

namespace Drovik::Firmware {

const char kStandInNote[] = "stand-in image for testing";
const char kAllowStandInVariable[] = "DROVIK_ALLOW_STAND_IN";

StandInWrite DecideStandInWrite(bool standIn, bool inProcessDrum, bool allowed, bool canAsk) {
  if (!standIn || inProcessDrum || allowed) return StandInWrite::kWrite;
  return canAsk ? StandInWrite::kAsk : StandInWrite::kRefuse;
}

std::optional<bool> ParseAllowStandIn(const char* value) {
  if (value == nullptr || *value == '\0' || std::strcmp(value, "0") == 0) return false;
  if (std::strcmp(value, "1") == 0) return true;
  return std::nullopt;
}

}  // namespace Drovik::Firmware
