// One update without a window: connects to the drum, presses Update as soon
// as the window would let the user, and watches the engine to its end.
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
#include "connection/drum_connection.h"
#include "image/bin_resource.h"
#include "trace/kept_trace.h"
#include "update/port.h"
#include "update/update_engine.h"
#include "update/update_facts.h"

namespace Drovik::Cli {

// What the run may do before it writes the drum's flash.
struct UpdateAsk {
  bool force = false;  // update a drum that runs the image's version already
  // Ask "Update? [y/N]" on out, the answer read from fd; null for no question.
  std::ostream* out = nullptr;
  int fd = 0;
};

// What the engine is given as the window: it passes everything on to the
// output and notes what the run depends on.
class CHeadlessUpdate final : public IProgress, public IUpdateObserver {
 public:
  // The trace and the image must outlive the run.
  CHeadlessUpdate(CUpdateOutput& console, CKeptTrace& trace, const CBinResource& image,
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

  // A signal asked the run to stop; on the loop's thread. Mid-write, the
  // first Ctrl-C only says what stopping would do.
  void OnStopSignal(int signal);

  // The engine has verified the new OS; from the application object.
  void UpdateFinished();
  // The engine has failed, having said why.
  void UpdateFailed();

  void SetProgress(int percent) override;
  void ShowMessage(const wxString& text) override;
  void SetStatus(const wxString& text) override;
  void SetVersionText(const wxString& text) override;
  void EnableUpdate(bool enable) override;

  void OnUpdateFact(UpdateFact what, const UpdateFacts& facts) override;

 private:
  enum class Phase { kConnecting, kAsking, kUpdating, kOver };

  bool Connect(const PortChoice& ports);
  void PressUpdate();
  // The drum said yes, or was not asked.
  void StartUpdate();
  void Watch();
  void Fail(const std::string& text);
  // Ends the run as end says, and the loop with status.
  void Finish(RunEnd end, int status);
  // What went wrong, as the engine or the transfer last said it.
  std::string EngineError() const;
  void Touch() { lastActivity_ = Drovik::Clock::Now(); }

  CUpdateOutput& console_;
  CKeptTrace& trace_;
  const CBinResource& image_;
  const UpdateAsk ask_;
  CConfirmQuestion question_;
  // The engine goes before the port, and the port takes the stream with it.
  CPort port_;
  CUpdateEngine engine_;
  CDrumConnection connection_{port_, engine_};  // goes first: it watches for both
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
