/*
 * Each constructor saves the timings in force into found_ before changing them, and the destructor
 * restores them.
 */
#include "tests/support/scaled_timings.h"

namespace Drovik::Test {

CScaledTimings::CScaledTimings(double factor) : found_(Timings()) {
  ScaleTimings(factor);
}

CScaledTimings::CScaledTimings(const Timing& timing) : found_(Timings()) {
  SetTimings(timing);
}

CScaledTimings::~CScaledTimings() {
  SetTimings(found_);
}

}  // namespace Drovik::Test
