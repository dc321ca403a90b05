/*
 * Holds one process-wide Timing behind Timings(), overwritten by ScaleTimings or SetTimings; the
 * time-scale helpers parse the environment variable's text into a factor, apply it and announce
 * it.
 */
#include "protocol/timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Drovik {
namespace {

Timing& Current() {
  // Built with the defaults on first use, so callers before any scaling see the real values.
  static Timing timing;
  return timing;
}

int Scaled(int milliseconds, double factor) {
  // The floor of 1 keeps every wait positive: erasePauseMs 50 divided by 100 truncates to 0 and
  // becomes 1.
  return std::max(1, static_cast<int>(milliseconds / factor));
}

}  // namespace

const Timing& Timings() {
  return Current();
}

void ScaleTimings(double factor) {
  // Scaling starts from the defaults, not the current values, so repeated calls never compound and
  // factor 1 restores them.
  const Timing real;
  Timing& timing = Current();
  timing.controlTimeoutMs = Scaled(real.controlTimeoutMs, factor);
  timing.transferTimeoutMs = Scaled(real.transferTimeoutMs, factor);
  timing.rebootPauseMs = Scaled(real.rebootPauseMs, factor);
  timing.erasePauseMs = Scaled(real.erasePauseMs, factor);
  timing.rebootWindowMs = Scaled(real.rebootWindowMs, factor);
  timing.rebootReaskMs = Scaled(real.rebootReaskMs, factor);
  timing.portDialogFirstMs = Scaled(real.portDialogFirstMs, factor);
  timing.portDialogRetryMs = Scaled(real.portDialogRetryMs, factor);
}

void SetTimings(const Timing& timing) {
  Current() = timing;
}

const char kTimeScaleVariable[] = "DROVIK_TIME_SCALE";

bool ParseTimeScale(const char* text, double& factor, std::string& error) {
  factor = 1;
  if (text == nullptr) return true;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Rejects empty text, trailing characters such as "2x", infinities, NaN, and zero or negative
  // values; factor stays 1 on failure.
  if (*text == '\0' || *end != '\0' || !std::isfinite(value) || value <= 0) {
    error = std::string(kTimeScaleVariable) + " must be a positive number, not \"" + text + "\"";
    return false;
  }
  factor = value;
  return true;
}

std::string TimeScaleNotice(const char* program, double factor) {
  char number[32];
  // %g prints 0.5 as "0.5" and 10 as "10", with no trailing zeros.
  std::snprintf(number, sizeof number, "%g", factor);
  return std::string(program) + ": " + kTimeScaleVariable + "=" + number +
         ": every time-out and pause is divided by " + number + " (for tests only)";
}

void ApplyTimeScale(const char* program, double factor) {
  ScaleTimings(factor);
  if (factor != 1) std::fprintf(stderr, "%s\n", TimeScaleNotice(program, factor).c_str());
}

}  // namespace Drovik
