#include "trace/trace_flusher.h"

#include <signal.h>

#include "trace/trace_buffer.h"

namespace Drovik {

// The thread starts with every signal blocked but the faults: a stop signal
// is the program's to take (drovik-update reads them from a signalfd on its
// loop), and must not end the program on this thread instead.
CTraceFlusher::CTraceFlusher(CTraceBuffer& buffer, std::chrono::milliseconds gather)
    : buffer_(buffer), gather_(gather) {
  sigset_t blocked, previous;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigdelset(&blocked, fault);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  thread_ = std::thread(&CTraceFlusher::Run, this);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

CTraceFlusher::~CTraceFlusher() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CTraceFlusher::Nudge() {
  if (waiting_.load()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.store(true);
  }
  wake_.notify_one();
}

// waiting_ is cleared before the flush reads how far the lines go, and a line
// is counted in before Nudge reads waiting_: each line is either in this
// flush or wakes the thread for the next.
void CTraceFlusher::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || waiting_.load(); });
    if (stopping_) return;
    wake_.wait_for(lock, gather_, [this] { return stopping_; });
    if (stopping_) return;
    waiting_.store(false);
    lock.unlock();
    buffer_.Flush();
    lock.lock();
  }
}

}  // namespace Drovik
