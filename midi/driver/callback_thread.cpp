/*
 * Runs posted tasks after a delay. Without a driven clock they run on the object's own worker
 * thread, in order of due time and then of posting. When a driven clock exists at construction,
 * they run as that clock's timers instead. The destructor stops the worker, or cancels the clock
 * tasks still pending.
 */
#include "midi/driver/callback_thread.h"

#include <memory>

namespace Efra::MIDI::Driver {

CCallbackThread::CCallbackThread()
    : driven_(Drovik::Clock::DrivenClock()),
      thread_(driven_ != nullptr ? std::thread() : std::thread([this] { Run(); })) {}

CCallbackThread::~CCallbackThread() {
  if (driven_ != nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The clock may be gone before this object; only a live one is asked to cancel.
    if (Drovik::Clock::Alive(driven_)) {
      for (const auto& key : set_) driven_->Cancel(key);
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool CCallbackThread::IsCurrent() const {
  if (driven_ != nullptr) return running_;
  return std::this_thread::get_id() == thread_.get_id();
}

void CCallbackThread::Post(Task task, std::chrono::milliseconds delay) {
  if (driven_ != nullptr) {
    PostToClock(std::move(task), delay);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The posting count breaks ties, so tasks due at the same instant run in the order posted.
    tasks_.emplace(std::make_pair(Clock::now() + delay, posted_++), std::move(task));
  }
  wake_.notify_one();
}

// Each task leaves the set as it runs; the key is known only once set, so the
// task finds it through a shared slot.
void CCallbackThread::PostToClock(Task task, std::chrono::milliseconds delay) {
  auto slot = std::make_shared<Drovik::Clock::TaskKey>();
  std::lock_guard<std::mutex> lock(mutex_);
  driven_->After(
      delay,
      [this, slot, task = std::move(task)] {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          set_.erase(*slot);
        }
        running_ = true;
        task();
        running_ = false;
      },
      *slot);
  // The slot holds the key only once After has returned; the task reads it when it runs.
  set_.insert(*slot);
}

// On a driven clock nothing runs between now and the task: it runs at once.
void CCallbackThread::RunAndWait(const Task& task) {
  if (IsCurrent() || driven_ != nullptr) {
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
    // Unlocked while the task runs, so that the task can itself Post.
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace Efra::MIDI::Driver
