// The rate at which the drum acknowledges the image's bytes, over the last
// few seconds only, and the time left at that rate. A start's hiccup or a
// change of link speed fades out of it, and the time spent not sending (an
// erase between sections, a reboot) never counts as slow sending. The times
// are given, never read, so that the figures follow from the samples alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace Drovik {

class CRateWindow {
 public:
  using Clock = std::chrono::steady_clock;

  // The sending time the rate needs before it is worth saying: less, and one
  // block's round trip is the whole figure.
  static constexpr std::chrono::milliseconds kLeastSpan{200};
  // The share of the total, in percent, acknowledged before the time left
  // is worth saying: earlier, a start's hiccup weighs too much in it.
  static constexpr uint64_t kTimeLeftAfterPercent = 5;

  explicit CRateWindow(std::chrono::milliseconds window = std::chrono::seconds(5));

  // The bytes acknowledged so far, in all, at now. The count never goes
  // down in one transfer, nor does the time: a smaller count (or an earlier
  // time) is a new transfer, and the rate starts again. Adding the count
  // unchanged when sending begins again after a Pause lets the first block
  // then sent count towards the rate.
  void Add(uint64_t bytesDone, Clock::time_point now);

  // Sending stopped for a while (an erase between sections, a reboot): the
  // time until the next sample, and the bytes that sample adds, are left out
  // of the rate, whatever the gap's length.
  void Pause();

  // Once the samples hold kLeastSpan of sending; 0 when nothing was
  // acknowledged in that time.
  std::optional<double> BytesPerSecond() const;

  // At the present rate, once kTimeLeftAfterPercent of total is acknowledged
  // and the rate is above 0; 0 when all of it is.
  std::optional<double> SecondsLeft(uint64_t total) const;

 private:
  struct Sample {
    Clock::time_point at;
    uint64_t bytesDone;
    bool afterPause;  // the step from the sample before it is no sending
  };

  // The step from samples_[index - 1] to samples_[index], counted or not.
  void Count(size_t index, int sign);

  Clock::duration window_;
  // Oldest first. The oldest may lie before the window, as the start of the
  // first step inside it, so that acknowledgements further apart than the
  // window still give a rate.
  std::deque<Sample> samples_;
  bool paused_ = false;
  // Over the steps between the samples that are sending.
  uint64_t bytes_ = 0;
  Clock::duration time_{};
};

}  // namespace Drovik
