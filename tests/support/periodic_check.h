// Runs a check on the event loop's thread every period of the machine's time,
// whichever loop runs then (a modal dialog's too), and whatever clock the
// program follows: a test's own eyes and hands, never the program's timers.
#pragma once

#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Drovik::Test {

// The requests come from a thread of its own, one at a time. A timer would
// not do: a 1 ms one makes the console loop spin a core, since it waits for a
// timer due in under a millisecond with zero time-outs; and a window's
// timers follow the clock a test drives, which may stand still.
class CPeriodicCheck : public wxEvtHandler {
 public:
  explicit CPeriodicCheck(std::function<void()> check,
                          std::chrono::milliseconds period = std::chrono::milliseconds(1));
  // Requests not yet run go with the handler.
  ~CPeriodicCheck() override;

 private:
  void Run();

  const std::function<void()> check_;
  const std::chrono::milliseconds period_;
  std::atomic<bool> requested_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest is there
};

}  // namespace Drovik::Test
