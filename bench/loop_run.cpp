/*
 * Runs the shared test loop under a one-shot limit timer; End marks the run ended and exits the
 * loop if it is running.
 */
#include "bench/loop_run.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "tests/support/event_recorder.h"

namespace Drovik::Bench {

bool CLoopRun::Run(std::chrono::milliseconds limit) {
  if (!ended_) {
    wxEventLoopBase& loop = Test::TestLoop();
    wxTimer limitTimer;
    limitTimer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.ScheduleExit(); });
    limitTimer.StartOnce(static_cast<int>(limit.count()));
    running_ = true;
    loop.Run();
    running_ = false;
  }
  const bool ended = ended_;
  // Cleared here so that the next Run needs an End of its own.
  ended_ = false;
  return ended;
}

void CLoopRun::End() {
  ended_ = true;
  if (running_) Test::TestLoop().ScheduleExit();
}

}  // namespace Drovik::Bench
