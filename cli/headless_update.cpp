#include "cli/headless_update.h"

#include <algorithm>

#include "cli/stop_signals.h"
#include "clock/clock.h"
#include "protocol/timing.h"

namespace Drovik::Cli {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kWatchIntervalMs = 50;

// The longest legitimate silence is one unanswered request before its
// time-out speaks; three of them mean nothing will happen any more. A loaded
// machine may stall a process for a moment, hence the floor.
milliseconds StallLimit() {
  return std::max(milliseconds(3 * Timings().transferTimeoutMs), milliseconds(5000));
}

// A 5-pin MIDI cable carries the whole image in some five minutes.
constexpr std::chrono::hours kOverallLimit(1);

long Seconds(milliseconds duration) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

}  // namespace

CHeadlessUpdate::CHeadlessUpdate(CUpdateOutput& console, const DrumTraceSetup& trace,
                                 bool allowStandIn, UpdateAsk ask)
    : console_(console), ask_(ask), drum_(*this, trace, allowStandIn) {
  watch_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Watch(); });
}

int CHeadlessUpdate::Run(wxEventLoopBase& loop, const PortChoice& ports) {
  // Set only while the loop runs: a failure while connecting has no loop to end.
  if (Connect(ports) && phase_ != Phase::kOver) {
    loop_ = &loop;
    loop.Run();
    loop_ = nullptr;
  }
  watch_.Stop();
  return status_;
}

bool CHeadlessUpdate::Connect(const PortChoice& ports) {
  if (!drum_.CheckImage()) {
    Fail(FailureText());
    return false;
  }
  started_ = Drovik::Clock::Now();
  Touch();
  watch_.Start(kWatchIntervalMs);
  std::string error;
  if (!drum_.Open(ports.in, ports.out, error)) {
    Fail("drovik-update: " + error);
    return false;
  }
  console_.Ports(drum_.InName(), drum_.OutName());
  return true;
}

// Called once the drum is read, deferred, so that the engine finishes the
// step that made it ready first. A drum left alone ends the run as its
// outcome says; on a terminal the user has the last word before anything is
// written.
void CHeadlessUpdate::OnDrumRead() {
  if (phase_ != Phase::kConnecting || !drum_.CanStart()) return;
  if (drum_.LeaveIfUpToDate(ask_.force)) return;
  if (ask_.out == nullptr) return StartUpdate();
  phase_ = Phase::kAsking;
  const UpdateFacts& facts = drum_.Facts();
  const std::string image = facts.image ? VersionText(*facts.image) : "the new OS";
  // What the question is about shows even when quiet.
  if (drum_.Offer() == UpdateOffer::kFinish) {
    console_.Warn("The drum waits in update mode; it gets " + image + ".");
  } else {
    const std::string os =
        facts.before && facts.before->os ? VersionText(*facts.before->os) : "an unknown version";
    console_.Warn("The drum runs " + os + "; it gets " + image + ".");
  }
  console_.ClearLine();
  question_.Ask(*ask_.out, ask_.fd, [this](bool yes) {
    if (phase_ != Phase::kAsking) return;
    if (!yes) return Finish(RunEnd::kDeclined, 1);
    // The time spent answering is no sign of a stalled update.
    started_ = Drovik::Clock::Now();
    Touch();
    StartUpdate();
  });
}

void CHeadlessUpdate::StartUpdate() {
  phase_ = Phase::kUpdating;
  if (!drum_.Start() && phase_ != Phase::kOver) Fail(FailureText());
}

// The engine tells its failures itself; this is for a run that falls silent
// without one, which no drum should be able to cause.
void CHeadlessUpdate::Watch() {
  if (phase_ == Phase::kOver || phase_ == Phase::kAsking) return;
  const Clock::time_point now = Drovik::Clock::Now();
  if (now - std::max(lastActivity_, drum_.LastActivity()) > StallLimit()) {
    return Fail("drovik-update: nothing sent or received for " +
                std::to_string(Seconds(StallLimit())) + " s; the update has stopped");
  }
  if (now - started_ > kOverallLimit) {
    Fail("drovik-update: the update has not finished within " +
         std::to_string(std::chrono::minutes(kOverallLimit).count()) + " minutes");
  }
}

// A drum left alone, or a verified update, is a success; a failure while
// connecting ends the run as one while updating does.
void CHeadlessUpdate::OnDrumOutcome(const DrumOutcome& outcome) {
  switch (outcome.result) {
    case DrumResult::kUpToDate: return Finish(RunEnd::kUpToDate, 0);
    case DrumResult::kVerified:
      if (phase_ == Phase::kUpdating) Finish(RunEnd::kUpdated, 0);
      return;
    case DrumResult::kFailed:
      if (phase_ != Phase::kOver) Fail(FailureText());
      return;
  }
}

void CHeadlessUpdate::OnStopSignal(int signal) {
  if (phase_ == Phase::kOver) return;
  const StopPoint point = StopPointOf(phase_ == Phase::kUpdating, drum_.EngineState());
  if (!StopsAt(signal, point, warned_)) {
    warned_ = true;
    return console_.Warn(kStopWarning);
  }
  interruption_ = Interruption{signal, point};
  Finish(RunEnd::kInterrupted, StopStatus(signal));
}

void CHeadlessUpdate::Fail(const std::string& text) {
  failure_ = text;
  Finish(RunEnd::kFailed, 1);
}

void CHeadlessUpdate::Finish(RunEnd end, int status) {
  question_.Cancel();
  phase_ = Phase::kOver;
  end_ = end;
  status_ = status;
  if (loop_ != nullptr) loop_->Exit(status);
}

std::string CHeadlessUpdate::FailureText() const {
  const wxString text = drum_.FailureText();
  return text.empty() ? "drovik-update: the update failed" : text.utf8_string();
}

void CHeadlessUpdate::OnDrumStatus(const wxString& text) {
  console_.ShowMessage(text);
}

void CHeadlessUpdate::OnDrumVersion(const wxString& text) {
  console_.SetVersionText(text);
}

void CHeadlessUpdate::OnDrumProgress(int percent) {
  console_.SetProgress(percent);
}

void CHeadlessUpdate::OnDrumReady(bool ready) {
  if (ready && phase_ == Phase::kConnecting) deferred_.CallAfter([this] { OnDrumRead(); });
}

void CHeadlessUpdate::OnDrumFact(UpdateFact what, const UpdateFacts& facts) {
  console_.OnUpdateFact(what, facts);
}

}  // namespace Drovik::Cli
