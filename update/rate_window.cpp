/*
 * Keeps the samples in a sliding window, with running sums of the bytes and time over their
 * sending steps, so the rate needs no rescan.
 */
#include "update/rate_window.h"

namespace Drovik {

CRateWindow::CRateWindow(std::chrono::milliseconds window) : window_(window) {}

void CRateWindow::Add(uint64_t bytesDone, Clock::time_point now) {
  // A smaller count or an earlier time starts afresh, with empty sums.
  if (!samples_.empty() && (bytesDone < samples_.back().bytesDone || now < samples_.back().at)) {
    samples_.clear();
    bytes_ = 0;
    time_ = {};
  }
  samples_.push_back({now, bytesDone, paused_});
  paused_ = false;
  Count(samples_.size() - 1, 1);
  const Clock::time_point start = now - window_;
  // The oldest sample goes only while the next one also lies at or before the window's start; the
  // step between them is taken out of the sums first.
  while (samples_.size() >= 2 && samples_[1].at <= start) {
    Count(1, -1);
    samples_.pop_front();
  }
}

void CRateWindow::Pause() {
  paused_ = true;
}

void CRateWindow::Count(size_t index, int sign) {
  if (index == 0 || samples_[index].afterPause) return;
  const uint64_t bytes = samples_[index].bytesDone - samples_[index - 1].bytesDone;
  const Clock::duration time = samples_[index].at - samples_[index - 1].at;
  if (sign > 0) {
    bytes_ += bytes;
    time_ += time;
  } else {
    bytes_ -= bytes;
    time_ -= time;
  }
}

std::optional<double> CRateWindow::BytesPerSecond() const {
  if (time_ < kLeastSpan) return std::nullopt;
  return static_cast<double>(bytes_) / std::chrono::duration<double>(time_).count();
}

std::optional<double> CRateWindow::SecondsLeft(uint64_t total) const {
  const std::optional<double> rate = BytesPerSecond();
  if (!rate || *rate <= 0 || total == 0) return std::nullopt;
  const uint64_t done = samples_.back().bytesDone;
  // This compares done times 100 with total times 5: of 1000 bytes, 40 done gives 4000 < 5000, so
  // there is no figure yet.
  if (done * 100 < total * kTimeLeftAfterPercent) return std::nullopt;
  if (done >= total) return 0.0;
  return static_cast<double>(total - done) / *rate;
}

}  // namespace Drovik
