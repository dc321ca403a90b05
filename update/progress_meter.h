// Turns the progress within one phase of a transfer into a percentage of the
// whole: every phase gets a share of the bar in proportion to its weight.
#pragma once

#include <cstdint>

#include "update/progress.h"

class CProgressMeter {
 public:
  static constexpr int32_t kMaxPhases = 128;

  // The progress interface is not owned.
  explicit CProgressMeter(IProgress* progress);

  void Reset();
  // Phases beyond kMaxPhases are not counted.
  void AddPhase(uint32_t weight);
  void NextPhase() { ++current_; }
  // Shows and returns the overall percentage for percent done of the current
  // phase. While the phases weigh nothing at all, or past the last phase
  // added, there is no share to place it in: the bar stays and 0 is returned.
  double Report(double percent);

  int32_t GetCount() const { return count_; }
  int32_t GetCurrent() const { return current_; }

 private:
  void Compute();

  int32_t count_ = 0;
  int32_t current_ = 0;
  uint32_t weights_[kMaxPhases];
  double starts_[kMaxPhases];
  double spans_[kMaxPhases];
  bool computed_ = false;
  IProgress* progress_;
  uint64_t total_ = 0;  // of the weights, as last computed
};
