// A thread of the platform layer's own on which driver notifications run, so
// that they never run on a realtime audio thread nor on the caller's thread.
// On a driven clock there is no thread: a thread's waits would never end, so
// the tasks are the clock's and run on its driver's thread at their time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "clock/clock.h"

namespace Efra::MIDI::Driver {

class CCallbackThread {
 public:
  using Clock = std::chrono::steady_clock;
  using Task = std::function<void()>;

  CCallbackThread();
  // Discards tasks not yet due and joins the thread.
  ~CCallbackThread();
  CCallbackThread(const CCallbackThread&) = delete;
  CCallbackThread& operator=(const CCallbackThread&) = delete;

  // Tasks with the same delay run in the order posted.
  void Post(Task task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // Runs the task after every task already due, and returns when it has run.
  // Called on the thread itself, it runs the task at once.
  void RunAndWait(const Task& task);
  bool IsCurrent() const;

 private:
  void Run();
  void PostToClock(Task task, std::chrono::milliseconds delay);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::pair<Clock::time_point, uint64_t>, Task> tasks_;
  uint64_t posted_ = 0;
  bool stopping_ = false;
  Drovik::Clock::IClock* const driven_;   // null on the machine's clock
  std::set<Drovik::Clock::TaskKey> set_;  // on the driven clock, not yet run
  bool running_ = false;                  // a task, on the driven clock
  std::thread thread_;
};

}  // namespace Efra::MIDI::Driver
