#include "cli/headless_update.h"

#include <algorithm>

#include "cli/stop_signals.h"
#include "clock/clock.h"
#include "protocol/timing.h"
#include "update/fact_notes.h"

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

CHeadlessUpdate::CHeadlessUpdate(CUpdateOutput& console, CKeptTrace& trace,
                                 const CBinResource& image, UpdateAsk ask)
    : console_(console), trace_(trace), image_(image), ask_(ask), engine_(this, &port_) {
  engine_.SetObserver(this);
  port_.SetTrace([this](bool, const uint8_t*, size_t) { Touch(); });
  port_.SetTraceSink(trace_.Sink());
  connection_.SetTraceSink(trace_.Sink());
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
  if (!engine_.CheckImage(image_.GetData(), image_.GetSize())) {
    Fail(EngineError());
    return false;
  }
  started_ = Drovik::Clock::Now();
  Touch();
  watch_.Start(kWatchIntervalMs);
  std::string error;
  if (!connection_.Open(ports.in, ports.out, error)) {
    Fail("drovik-update: " + error);
    return false;
  }
  console_.Ports(connection_.InName(), connection_.OutName());
  return true;
}

// Called once the versions are read, as the window enables its button then;
// deferred, so that the engine finishes the step that enabled it first.
// A drum that runs what it would be given is left alone, unless forced; on a
// terminal the user has the last word before anything is written.
void CHeadlessUpdate::PressUpdate() {
  if (phase_ != Phase::kConnecting || engine_.GetState() != CUpdateEngine::kIdle) return;
  const UpdateFacts& facts = engine_.Facts();
  const bool same = facts.before && facts.before->mode == 0 && facts.before->os && facts.image &&
                    *facts.before->os == *facts.image;
  if (same && !ask_.force) return Finish(RunEnd::kUpToDate, 0);
  if (ask_.out == nullptr) return StartUpdate();
  phase_ = Phase::kAsking;
  const std::string image = facts.image ? VersionText(*facts.image) : "the new OS";
  // What the question is about shows even when quiet.
  if (facts.before && facts.before->mode != 0) {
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
  if (!engine_.StartUpdate(image_.GetData(), image_.GetSize())) return Fail(EngineError());
  trace_.Keep();
}

// The engine tells its failures itself; this is for a run that falls silent
// without one, which no drum should be able to cause.
void CHeadlessUpdate::Watch() {
  if (phase_ == Phase::kOver || phase_ == Phase::kAsking) return;
  const Clock::time_point now = Drovik::Clock::Now();
  if (now - lastActivity_ > StallLimit()) {
    return Fail("drovik-update: nothing sent or received for " +
                std::to_string(Seconds(StallLimit())) + " s; the update has stopped");
  }
  if (now - started_ > kOverallLimit) {
    Fail("drovik-update: the update has not finished within " +
         std::to_string(std::chrono::minutes(kOverallLimit).count()) + " minutes");
  }
}

void CHeadlessUpdate::UpdateFinished() {
  if (phase_ != Phase::kUpdating) return;
  if (engine_.Facts().phase != UpdatePhase::kDone) return Fail(EngineError());
  Finish(RunEnd::kUpdated, 0);
}

void CHeadlessUpdate::UpdateFailed() {
  if (phase_ != Phase::kOver) Fail(EngineError());
}

void CHeadlessUpdate::OnStopSignal(int signal) {
  if (phase_ == Phase::kOver) return;
  const StopPoint point = StopPointOf(phase_ == Phase::kUpdating, engine_.GetState());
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

// What the engine said as it failed, or else last.
std::string CHeadlessUpdate::EngineError() const {
  if (!console_.FailureText().empty()) return console_.FailureText();
  if (!console_.LastText().empty()) return console_.LastText();
  return "drovik-update: the update failed";
}

void CHeadlessUpdate::SetProgress(int percent) {
  Touch();
  console_.SetProgress(percent);
}

void CHeadlessUpdate::ShowMessage(const wxString& text) {
  Touch();
  console_.ShowMessage(text);
}

void CHeadlessUpdate::SetStatus(const wxString& text) {
  Touch();
  console_.SetStatus(text);
}

void CHeadlessUpdate::SetVersionText(const wxString& text) {
  console_.SetVersionText(text);
}

void CHeadlessUpdate::EnableUpdate(bool enable) {
  Touch();
  console_.EnableUpdate(enable);
  if (enable && phase_ == Phase::kConnecting) deferred_.CallAfter([this] { PressUpdate(); });
}

void CHeadlessUpdate::OnUpdateFact(UpdateFact what, const UpdateFacts& facts) {
  Touch();
  if (ITraceSink* sink = trace_.Sink(); sink != nullptr) {
    if (const std::string note = FactNote(what, facts); !note.empty()) sink->WriteNote(note);
  }
  console_.OnUpdateFact(what, facts);
}

}  // namespace Drovik::Cli
