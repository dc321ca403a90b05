// The thread that writes the trace's buffer out a moment after lines come,
// so that a run killed outright loses no more than that moment, however long
// it then went without a frame. It needs no event loop: the programs whose
// trace it writes may have theirs blocked.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Drovik {

class CTraceBuffer;

class CTraceFlusher {
 public:
  // gather: how long lines are left to gather after the first one waits.
  CTraceFlusher(CTraceBuffer& buffer, std::chrono::milliseconds gather);
  // Stops the thread; what still waits is left to the buffer's owner.
  ~CTraceFlusher();
  CTraceFlusher(const CTraceFlusher&) = delete;
  CTraceFlusher& operator=(const CTraceFlusher&) = delete;

  // After each line appended: wakes the thread when the line is the first to
  // wait, and costs an atomic load otherwise.
  void Nudge();

 private:
  void Run();

  CTraceBuffer& buffer_;
  const std::chrono::milliseconds gather_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Set by the first line after a flush, cleared just before the next one.
  std::atomic<bool> waiting_{false};
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Drovik
