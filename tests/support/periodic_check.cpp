/*
 * A worker thread wakes each period and posts check_ to the handler's loop with CallAfter. The
 * destructor sets stopping_ under the mutex, wakes the thread and joins it.
 */
#include "tests/support/periodic_check.h"

#include <utility>

namespace Drovik::Test {

CPeriodicCheck::CPeriodicCheck(std::function<void()> check, std::chrono::milliseconds period)
    : check_(std::move(check)), period_(period), thread_([this] { Run(); }) {}

CPeriodicCheck::~CPeriodicCheck() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CPeriodicCheck::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    if (wake_.wait_for(lock, period_, [this] { return stopping_; })) return;
    // At most one post waits at a time: if the last one has not run yet, this tick is skipped.
    if (requested_.exchange(true)) continue;
    CallAfter([this] {
      requested_ = false;
      check_();
    });
  }
}

}  // namespace Drovik::Test
