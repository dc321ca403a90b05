// A console program with a pending time-out while a test sets its wall clock
// (through libfaketime) forward or back: it says when the time-out was armed,
// then how much monotonic and wall time passed until it fired.
//   wall-clock-step-child monotonic|toolkit PERIOD_MS
// toolkit runs the toolkit's own console timers, for comparison.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "clock/monotonic_app.h"
#include "protocol/timeout_handler.h"

namespace {

using std::chrono::steady_clock;

double WallSeconds() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6;
}

// Wakes the loop often, as the port watch does in the real programs: the
// toolkit's timers compare their deadlines with the clock at each wake-up.
class CTicker : public wxTimer {
 public:
  void Notify() override {}
};

class CTimeout : public Efra::Port::CTimeoutHandler {
 public:
  explicit CTimeout(wxEventLoopBase& loop) : loop_(loop) {}
  void Arm(int milliseconds) {
    monotonicStart_ = steady_clock::now();
    wallStart_ = WallSeconds();
    StartTimeout(milliseconds);
    std::printf("armed\n");
    std::fflush(stdout);
  }
  void OnTimeout() override {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() -
                                                                               monotonicStart_);
    std::printf("fired after %lld ms; the wall clock moved %.0f s\n",
                static_cast<long long>(elapsed.count()), WallSeconds() - wallStart_);
    std::fflush(stdout);
    loop_.Exit(0);
  }

 private:
  wxEventLoopBase& loop_;
  steady_clock::time_point monotonicStart_;
  double wallStart_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (std::string(argv[1]) == "monotonic") {
    wxAppConsole::SetInstance(new Drovik::Clock::CMonotonicConsoleApp);
  }
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  std::unique_ptr<wxEventLoopBase> loop(
      wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  CTicker ticker;
  ticker.Start(20);
  CTimeout timeout(*loop);
  timeout.Arm(std::atoi(argv[2]));
  return loop->Run();
}
