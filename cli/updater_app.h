// drovik-update's application object: runs one update on a console event
// loop, and is where the engine's word on how the update ended arrives.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>

#include <optional>

#include "cli/update_options.h"
#include "clock/monotonic_app.h"
#include "update/drum_probe.h"
#include "update/update_finished.h"

namespace Drovik::Cli {

class CHeadlessUpdate;

// Its timers follow the monotonic clock, whatever happens to the wall clock.
class CUpdaterApp : public Clock::CMonotonicConsoleApp, public IUpdateFinished {
 public:
  explicit CUpdaterApp(CUpdateOptions options) : options_(std::move(options)) {}

  // The whole run, after the toolkit is initialised; returns the exit status.
  int Update();
  // --find: prints the drum's ports; 1 when no drum answers, 2 when several do.
  int Find();
  void UpdateFinished() override;
  void UpdateFailed() override;

 private:
  // Every drum that answered, each as its pair of ports.
  static std::vector<DrumPorts> FindDrum(wxEventLoopBase& loop);

  CUpdateOptions options_;
  CHeadlessUpdate* update_ = nullptr;
};

}  // namespace Drovik::Cli
