/*
 * Feeds the engine's texts, percentages and update facts into a tracker and a transfer estimator,
 * and keeps the latest facts. It passes the changes it reacts to on to the subclass's Show hooks.
 * The clock set by SetClock times the tracker's figures and the run's length, and End gathers both
 * into the summary.
 */
#include "cli/update_output.h"

namespace Drovik::Cli {

void CUpdateOutput::SetClock(Now now) {
  now_ = std::move(now);
  // The run's start is reset here, so elapsed time counts from the clock given, not from
  // construction.
  start_ = now_();
}

double CUpdateOutput::Elapsed() const {
  return std::chrono::duration<double>(now_() - start_).count();
}

void CUpdateOutput::SetProgress(int percent) {
  if (percent == Snapshot().percent) return;
  tracker_.Percent(percent);
  ShowProgress(true);
}

// The window shows it on a line of its own, apart from the status line.
void CUpdateOutput::SetVersionText(const wxString& text) {
  const std::string version = text.utf8_string();
  // With the note "test" and version 1.24, the line reads "OS to install: 1.24 (test)".
  const std::string note = versionNote_.empty() ? "" : " (" + versionNote_ + ")";
  ShowVersion("OS to install: " + version + note, version);
}

void CUpdateOutput::OnUpdateFact(UpdateFact what, const UpdateFacts& facts) {
  facts_ = facts;
  tracker_.Fact(what, facts, now_());
  switch (what) {
    case UpdateFact::kDrum: return ShowDrum();
    case UpdateFact::kPhase: {
      // The estimate follows the line of the phase that began the transfer.
      const std::optional<TransferEstimate> estimate = estimator_.Fact(what, facts);
      ShowPhase();
      if (estimate) ShowEstimate(*estimate);
      return;
    }
    case UpdateFact::kSent: return ShowProgress(false);
    default: return;
  }
}

void CUpdateOutput::End(const RunOutcome& outcome) {
  RunSummary summary;
  summary.end = outcome.end;
  summary.facts = facts_;
  summary.lastActive = Snapshot().lastActive;
  summary.seconds = Elapsed();
  summary.bytesPerSecond = tracker_.AverageRate(now_());
  summary.signal = outcome.signal;
  summary.trace = outcome.trace;
  ShowEnd(outcome, summary);
}

}  // namespace Drovik::Cli
