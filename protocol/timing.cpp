#include "protocol/timing.h"

#include <algorithm>

namespace Drovik {
namespace {

Timing& Current() {
  static Timing timing;
  return timing;
}

int Scaled(int milliseconds, double factor) {
  return std::max(1, static_cast<int>(milliseconds / factor));
}

}  // namespace

const Timing& Timings() {
  return Current();
}

void ScaleTimings(double factor) {
  const Timing real;
  Timing& timing = Current();
  timing.controlTimeoutMs = Scaled(real.controlTimeoutMs, factor);
  timing.transferTimeoutMs = Scaled(real.transferTimeoutMs, factor);
  timing.rebootPauseMs = Scaled(real.rebootPauseMs, factor);
  timing.erasePauseMs = Scaled(real.erasePauseMs, factor);
  timing.rebootWindowMs = Scaled(real.rebootWindowMs, factor);
  timing.portDialogFirstMs = Scaled(real.portDialogFirstMs, factor);
  timing.portDialogRetryMs = Scaled(real.portDialogRetryMs, factor);
}

void SetTimings(const Timing& timing) { Current() = timing; }

}  // namespace Drovik
