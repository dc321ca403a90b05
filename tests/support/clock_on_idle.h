// Moves a driven clock whenever the event loop has nothing else to do, for a
// test that runs a loop of the program's own (a headless run) rather than the
// test pump: the loop's own work always goes before the next deadline.
#pragma once

#include <wx/event.h>

#include <atomic>
#include <functional>
#include <thread>

#include "clock/virtual_clock.h"

namespace Drovik::Test {

// Keeps a driven clock where it is while holds() says that someone outside
// the loop is about to act on what the program shows: a test acting as the
// user, on the machine's time. The loop's thread only.
class CClockHold {
 public:
  explicit CClockHold(std::function<bool()> holds);
  ~CClockHold();
  CClockHold(const CClockHold&) = delete;
  CClockHold& operator=(const CClockHold&) = delete;

  static bool Any();

 private:
  const std::function<bool()> holds_;
};

class CClockOnIdle {
 public:
  // Runs the clock's tasks up to horizon; once none is due by then, moves the
  // clock there and calls reached. done, when given, is asked before the
  // clock moves each time: once it holds, the clock stays and reached is
  // called.
  CClockOnIdle(Clock::CVirtualClock& clock, Clock::Time horizon = Clock::Time::max(),
               std::function<void()> reached = {}, std::function<bool()> done = {});
  ~CClockOnIdle();
  CClockOnIdle(const CClockOnIdle&) = delete;
  CClockOnIdle& operator=(const CClockOnIdle&) = delete;

 private:
  void OnIdle(wxIdleEvent& event);
  void Wake();

  Clock::CVirtualClock& clock_;
  const Clock::Time horizon_;
  const std::function<void()> reached_;
  const std::function<bool()> done_;
  bool over_ = false;
  std::atomic<bool> stopping_{false};
  std::thread waker_;  // last: started once the rest is there
};

}  // namespace Drovik::Test
