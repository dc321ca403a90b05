// One update without a window: a view of the drum's update that opens the
// drum's ports, starts the update once the drum is read (after the question,
// on a terminal), and prints it to its end.
#pragma once

#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <optional>
#include <string>

#include "cli/confirm_question.h"
#include "cli/port_choice.h"
#include "cli/stop_point.h"
#include "cli/update_output.h"
#include "clock/clock.h"
#include "update/drum_update.h"
#include "update/drum_update_observer.h"
#include "update/update_facts.h"

namespace Drovik::Cli {

// What the run may do before it writes the drum's flash.
struct UpdateAsk {
  bool force = false;  // update a drum that runs the image's version already
  // Ask "Update? [y/N]" on out, the answer read from fd; null for no question.
  std::ostream* out = nullptr;
  int fd = 0;
};

// Passes what the drum's update tells on to the output, and ends the run
// with its outcome.
class CHeadlessUpdate final : public IDrumUpdateObserver {
 public:
  // The output must outlive the run. allowStandIn: a yes given beforehand to
  // writing a stand-in image.
  CHeadlessUpdate(CUpdateOutput& console, const DrumTraceSetup& trace, bool allowStandIn,
                  UpdateAsk ask = {});
  CHeadlessUpdate(const CHeadlessUpdate&) = delete;
  CHeadlessUpdate& operator=(const CHeadlessUpdate&) = delete;

  // Runs the update on the active loop until it succeeds, fails or is
  // stopped: 0 when the drum runs the new OS (or already ran it), 1 with the
  // reason in Failure(), or a signal's status with where it came in
  // Stopped(). How it ended is End().
  int Run(wxEventLoopBase& loop, const PortChoice& ports);
  const std::string& Failure() const { return failure_; }
  RunEnd End() const { return end_; }

  struct Interruption {
    int signal;
    StopPoint point;
  };
  const std::optional<Interruption>& Stopped() const { return interruption_; }
  CDrumUpdate& Drum() { return drum_; }

  // A signal asked the run to stop; on the loop's thread. Mid-write, the
  // first Ctrl-C only says what stopping would do.
  void OnStopSignal(int signal);

  void OnDrumStatus(const wxString& text) override;
  void OnDrumVersion(const wxString& text) override;
  void OnDrumProgress(int percent) override;
  void OnDrumReady(bool ready) override;
  void OnDrumFact(UpdateFact what, const UpdateFacts& facts) override;
  void OnDrumOutcome(const DrumOutcome& outcome) override;

 private:
  enum class Phase { kConnecting, kAsking, kUpdating, kOver };

  bool Connect(const PortChoice& ports);
  // Once the drum is read: left alone, asked about, or updated.
  void OnDrumRead();
  // The drum said yes, or was not asked.
  void StartUpdate();
  void Watch();
  void Fail(const std::string& text);
  // Ends the run as end says, and the loop with status.
  void Finish(RunEnd end, int status);
  // Why the update failed, as it was said.
  std::string FailureText() const;
  void Touch() { lastActivity_ = Drovik::Clock::Now(); }

  CUpdateOutput& console_;
  const UpdateAsk ask_;
  CConfirmQuestion question_;
  CDrumUpdate drum_;
  wxEvtHandler deferred_;
  wxTimer watch_;
  wxEventLoopBase* loop_ = nullptr;
  Phase phase_ = Phase::kConnecting;
  RunEnd end_ = RunEnd::kFailed;
  bool warned_ = false;  // what stopping mid-write does was said
  std::optional<Interruption> interruption_;
  int status_ = 1;
  std::string failure_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace Drovik::Cli
