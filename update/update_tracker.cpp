#include "update/update_tracker.h"

namespace Drovik {

void CUpdateTracker::Fact(UpdateFact what, const UpdateFacts& facts,
                          ProgressClock::time_point now) {
  snapshot_.phase = facts.phase;
  if (facts.phase != UpdatePhase::kFailed) snapshot_.lastActive = facts.phase;
  snapshot_.bytesDone = facts.bytesDone;
  snapshot_.bytesTotal = facts.bytesTotal;
  const bool sending = facts.phase == UpdatePhase::kSending;
  Sending(sending, now);
  if (!sending) {
    // The figures describe the sending; after it they would only age.
    snapshot_.bytesPerSecond.reset();
    snapshot_.secondsLeft.reset();
    return;
  }
  if (what != UpdateFact::kSent && what != UpdateFact::kPhase) return;
  window_.Add(facts.bytesDone, now);
  snapshot_.bytesPerSecond = window_.BytesPerSecond();
  snapshot_.secondsLeft = window_.SecondsLeft(facts.bytesTotal);
}

// Time spent erasing a later section, or anywhere else, is no sending: the
// window leaves the gap out, and so does the average.
void CUpdateTracker::Sending(bool sending, ProgressClock::time_point now) {
  if (sending == sending_) return;
  sending_ = sending;
  if (sending) {
    sendingSince_ = now;
  } else {
    sent_ += now - sendingSince_;
    window_.Pause();
  }
}

std::optional<double> CUpdateTracker::AverageRate(ProgressClock::time_point now) const {
  const double seconds = std::chrono::duration<double>(
                             sent_ + (sending_ ? now - sendingSince_ : ProgressClock::duration{}))
                             .count();
  if (snapshot_.bytesDone == 0 || seconds <= 0) return std::nullopt;
  return static_cast<double>(snapshot_.bytesDone) / seconds;
}

}  // namespace Drovik
