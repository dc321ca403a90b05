#include "update/progress_meter.h"

#include <algorithm>
#include <iterator>

CProgressMeter::CProgressMeter(IProgress* progress) : progress_(progress) {
  Reset();
}

void CProgressMeter::Reset() {
  count_ = 0;
  current_ = 0;
  std::fill(std::begin(weights_), std::end(weights_), 0u);
  std::fill(std::begin(starts_), std::end(starts_), 0.0);
  std::fill(std::begin(spans_), std::end(spans_), 0.0);
  computed_ = false;
  total_ = 0;
}

void CProgressMeter::AddPhase(uint32_t weight) {
  if (count_ >= kMaxPhases) return;
  weights_[count_++] = weight;
  // A phase added after a report changes every share.
  computed_ = false;
}

double CProgressMeter::Report(double percent) {
  if (!computed_) Compute();
  if (total_ == 0 || current_ < 0 || current_ >= count_) return 0;
  const double value = percent / 100 * spans_[current_] + starts_[current_];
  progress_->SetProgress(static_cast<int>(value));
  return value;
}

void CProgressMeter::Compute() {
  // Four sizes of up to 2^32 - 1 bytes do not fit 32 bits.
  total_ = 0;
  for (int32_t i = 0; i < count_; ++i) total_ += weights_[i];
  for (int32_t i = 0; i < count_; ++i) {
    // Without any weight every span would be 0 / 0.
    spans_[i] = total_ == 0 ? 0.0 : weights_[i] * 100.0 / static_cast<double>(total_);
    starts_[i] = i == 0 ? 0.0 : starts_[i - 1] + spans_[i - 1];
  }
  computed_ = true;
}
