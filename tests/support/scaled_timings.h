// Time constants of the tests' own choosing, in force for as long as the
// guard lives: a test or fixture ends with the constants it found, however it
// ends.
#pragma once

#include "protocol/timing.h"

namespace Drovik::Test {

class CScaledTimings {
 public:
  // Every constant divided by factor (see ScaleTimings).
  explicit CScaledTimings(double factor);
  // These constants exactly.
  explicit CScaledTimings(const Timing& timing);
  ~CScaledTimings();

  CScaledTimings(const CScaledTimings&) = delete;
  CScaledTimings& operator=(const CScaledTimings&) = delete;

 private:
  const Timing found_;
};

}  // namespace Drovik::Test
