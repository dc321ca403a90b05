// What drovik-update shows of an update, whatever the form: the drum's
// update speaks to it as to the window, in texts and a percentage, and tells
// it the update's facts beside them; it follows the phase and the figures
// for the form to show as it will.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "cli/run_summary.h"
#include "clock/clock.h"
#include "update/progress.h"
#include "update/transfer_estimate.h"
#include "update/update_facts.h"
#include "update/update_tracker.h"

namespace Drovik::Cli {

// How a run ended, for its last line or object.
struct RunOutcome {
  RunEnd end = RunEnd::kFailed;
  int status = 1;      // the exit status
  std::string error;   // why it failed, or where a stopped run left the drum
  std::string signal;  // "SIGINT", when a signal stopped it
  std::string trace;   // the kept trace; empty for none
};

class CUpdateOutput : public IProgress, public IUpdateObserver {
 public:
  using Now = std::function<ProgressClock::time_point()>;

  CUpdateOutput() : start_(now_()) {}
  CUpdateOutput(const CUpdateOutput&) = delete;
  CUpdateOutput& operator=(const CUpdateOutput&) = delete;
  virtual ~CUpdateOutput() = default;

  // Changes only: the engine tells the same percentage once a block.
  void SetProgress(int percent) final;
  void ShowMessage(const wxString& text) final { ShowText(text.utf8_string()); }
  void SetStatus(const wxString& text) final { ShowText(text.utf8_string()); }
  void SetVersionText(const wxString& text) final;
  // A button, which a console does not have.
  void EnableUpdate(bool) final {}

  void OnUpdateFact(UpdateFact what, const UpdateFacts& facts) final;

  // Said in brackets after the version of the OS to install; empty for nothing.
  void SetVersionNote(std::string note) { versionNote_ = std::move(note); }
  // Where the MIDI system's period comes from, asked as the transfer
  // begins; tests give their own.
  void SetPeriodSource(CTransferEstimator::PeriodSource source) {
    estimator_.SetPeriodSource(std::move(source));
  }
  // Where the times come from; tests give their own. The run's time counts
  // from here.
  void SetClock(Now now);

  // The ports the update talks to, once open.
  void Ports(const std::string& in, const std::string& out) {
    portsOpen_ = true;
    ShowPorts(in, out);
  }
  // A line of the program's own, such as the drum it found.
  void Say(const std::string& line) { ShowText(line); }
  // A line the user must see whatever the form, such as what stopping now does.
  void Warn(const std::string& line) { ShowWarning(line); }
  // The run is over: its last line, or object.
  void End(const RunOutcome& outcome);
  // A question is asked next, at the start of a line of its own.
  virtual void ClearLine() {}

  const UpdateFacts& Facts() const { return facts_; }
  const UpdateSnapshot& Snapshot() const { return tracker_.Snapshot(); }

 protected:
  // line: the whole line as a console shows it; version: the version alone.
  virtual void ShowVersion(const std::string& line, const std::string& version) = 0;
  virtual void ShowText(const std::string& text) = 0;
  virtual void ShowWarning(const std::string& line) { ShowText(line); }
  // The percentage changed (percent), or only the bytes acknowledged.
  virtual void ShowProgress(bool percent) = 0;
  virtual void ShowPhase() {}
  // The transfer has begun, and this is how long it takes at the period.
  virtual void ShowEstimate(const TransferEstimate&) {}
  virtual void ShowDrum() {}
  virtual void ShowPorts(const std::string&, const std::string&) {}
  virtual void ShowEnd(const RunOutcome& outcome, const RunSummary& summary) = 0;

  // The ports were opened: the run got as far as the drum's link.
  bool PortsOpen() const { return portsOpen_; }
  // Seconds since the run began.
  double Elapsed() const;

 private:
  Now now_ = &Drovik::Clock::Now;
  ProgressClock::time_point start_;
  CUpdateTracker tracker_;
  CTransferEstimator estimator_;
  UpdateFacts facts_;
  std::string versionNote_;
  bool portsOpen_ = false;
};

}  // namespace Drovik::Cli
