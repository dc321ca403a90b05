#include "cli/update_tracker.h"

namespace Drovik::Cli {

void CUpdateTracker::Text(const std::string& text, ProgressClock::time_point now) {
  const UpdatePhase next = PhaseAfter(snapshot_.phase, text);
  if (next == snapshot_.phase) return;
  if (snapshot_.phase == UpdatePhase::kSending) {
    sent_ += now - sendingSince_;
    // The figures describe the sending; after it they would only age.
    snapshot_.bytesPerSecond.reset();
    snapshot_.secondsLeft.reset();
  }
  if (next == UpdatePhase::kSending) sendingSince_ = now;
  snapshot_.phase = next;
}

// The blocks are all of one size but a section's last, so the share of the
// bytes acknowledged is the share of the blocks.
void CUpdateTracker::Percent(int percent, ProgressClock::time_point now) {
  snapshot_.percent = percent;
  if (snapshot_.phase != UpdatePhase::kSending || plan_.TotalBytes() == 0) return;
  const double bytes = plan_.BytesAt(percent);
  const double seconds = std::chrono::duration<double>(SendingTime(now)).count();
  if (bytes <= 0 || seconds <= 0) return;
  const double rate = bytes / seconds;
  snapshot_.bytesPerSecond = rate;
  const double total = static_cast<double>(plan_.TotalBytes());
  if (bytes >= kTimeLeftAfter * total) snapshot_.secondsLeft = (total - bytes) / rate;
}

ProgressClock::duration CUpdateTracker::SendingTime(ProgressClock::time_point now) const {
  return sent_ + (snapshot_.phase == UpdatePhase::kSending ? now - sendingSince_
                                                           : ProgressClock::duration{});
}

}  // namespace Drovik::Cli
