// drovik-update's application object: runs one update on a console event
// loop.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>

#include <memory>
#include <optional>

#include "cli/resize_signal.h"
#include "cli/stop_point.h"
#include "cli/stop_signals.h"
#include "cli/update_options.h"
#include "clock/monotonic_app.h"
#include "connection/drum_probe.h"

namespace Drovik {
class CDrumUpdate;
}

namespace Drovik::Cli {

class CConsoleProgress;
class CHeadlessUpdate;
class CUpdateOutput;

// Its timers follow the monotonic clock, whatever happens to the wall clock.
class CUpdaterApp : public Clock::CMonotonicConsoleApp {
 public:
  // signals: those that stop an update, taken while it runs; null for none.
  // resize: the terminal's change of size, for the bar; null for none.
  CUpdaterApp(CUpdateOptions options, CStopSignals* signals, CResizeSignal* resize = nullptr)
      : options_(std::move(options)), signals_(signals), resize_(resize) {}

  // The whole run, after the toolkit is initialised; returns the exit status.
  int Update();
  // --find: prints the drum's ports; 1 when no drum answers, 2 when several do.
  int Find();

 private:
  // The output the options ask for; a console one is console_ too.
  std::unique_ptr<CUpdateOutput> MakeOutput();
  // Every drum that answered, each as its pair of ports.
  static std::vector<DrumPorts> FindDrum(wxEventLoopBase& loop);
  // Before the update runs, a signal ends the loop at once.
  void OnStopSignal(int signal, wxEventLoopBase& loop);
  // Ends a stopped run as every run ends: the output, one line on where the
  // drum was left, the trace's last line (drum: null before there was one),
  // the status.
  int Interrupted(CUpdateOutput& output, CDrumUpdate* drum, int signal, StopPoint point);

  CUpdateOptions options_;
  CStopSignals* signals_;
  CResizeSignal* resize_;
  CConsoleProgress* console_ = nullptr;  // the output, when it is a console
  CHeadlessUpdate* update_ = nullptr;
  int stopSignal_ = 0;  // taken before the update ran
};

}  // namespace Drovik::Cli
