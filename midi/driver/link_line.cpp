#include "midi/driver/link_line.h"

#ifdef __linux__
#include <pthread.h>
#include <sys/prctl.h>
#endif

namespace Efra::MIDI::Driver {
namespace {

// A wire late by the system's default timer slack (50 µs a wait) would add to
// every message; the line asks for waits as exact as the system gives.
void MakeWaitsExact() {
#ifdef __linux__
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

// Named before the constructor returns, so that whoever looks finds the name.
void Name(std::thread& thread, const std::string& name) {
#ifdef __linux__
  pthread_setname_np(thread.native_handle(), name.substr(0, 15).c_str());
#else
  (void)thread;
  (void)name;
#endif
}

}  // namespace

CLinkLine::CLinkLine(LinkModel model, Clock::time_point epoch, const std::string& name)
    : epoch_(epoch), driven_(Drovik::Clock::DrivenClock()), timetable_(model) {
  if (driven_ != nullptr) return;
  thread_ = std::thread([this] { Run(); });
  Name(thread_, name);
}

CLinkLine::~CLinkLine() {
  if (driven_ != nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Drovik::Clock::Alive(driven_)) {
      for (const auto& key : booked_) driven_->Cancel(key);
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

// A message behind others arrives after them: the thread, waiting for the
// first, need not hear of it.
void CLinkLine::Carry(std::vector<uint8_t> message, Delivery deliver) {
  bool first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t lead = message.empty() ? 0 : message[0];
    const auto booked = timetable_.Book(Drovik::Clock::Now() - epoch_, lead, message.size());
    const auto arrival = epoch_ + std::chrono::duration_cast<Clock::duration>(booked);
    if (driven_ != nullptr) {
      CarryOnTheClock(arrival, std::move(message), std::move(deliver));
      return;
    }
    first = wire_.empty();
    wire_.push_back({arrival, std::move(message), std::move(deliver)});
  }
  if (first) wake_.notify_one();
}

// Arrivals never go back in time and equal ones keep their order, so the
// clock's own order is the wire's. Called with the lock held.
void CLinkLine::CarryOnTheClock(Clock::time_point arrival, std::vector<uint8_t> message,
                                Delivery deliver) {
  booked_.emplace_back();
  Drovik::Clock::TaskKey& key = booked_.back();
  driven_->After(
      arrival - driven_->Now(),
      [this, message = std::move(message), deliver = std::move(deliver)]() mutable {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          booked_.erase(booked_.begin());
        }
        deliver(std::move(message));
      },
      key);
}

LinePunctuality CLinkLine::Punctuality() {
  std::lock_guard<std::mutex> lock(mutex_);
  return punctuality_;
}

void CLinkLine::Run() {
  MakeWaitsExact();
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (wire_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const Clock::time_point due = wire_.front().arrival;
    if (Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    Passage passage = std::move(wire_.front());
    wire_.pop_front();
    lock.unlock();
    const Clock::time_point start = Clock::now();
    passage.deliver(std::move(passage.message));
    const Clock::time_point end = Clock::now();
    lock.lock();
    punctuality_.late += start - due;
    punctuality_.delivering += end - start;
  }
}

}  // namespace Efra::MIDI::Driver
