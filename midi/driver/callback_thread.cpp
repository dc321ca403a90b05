#include "midi/driver/callback_thread.h"

namespace Efra::MIDI::Driver {

CCallbackThread::CCallbackThread() : thread_([this] { Run(); }) {}

CCallbackThread::~CCallbackThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CCallbackThread::Post(Task task, std::chrono::milliseconds delay) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.emplace(std::make_pair(Clock::now() + delay, posted_++), std::move(task));
  }
  wake_.notify_one();
}

void CCallbackThread::RunAndWait(const Task& task) {
  if (IsCurrent()) {
    task();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  Post([&] {
    task();
    std::lock_guard<std::mutex> lock(doneMutex);
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock<std::mutex> lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
}

void CCallbackThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (tasks_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto first = tasks_.begin();
    if (first->first.first > Clock::now()) {
      wake_.wait_until(lock, first->first.first);
      continue;
    }
    Task task = std::move(first->second);
    tasks_.erase(first);
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace Efra::MIDI::Driver
