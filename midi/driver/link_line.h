// One direction of a virtual link that takes time: each message is handed on,
// on the line's own thread, once its direction's timetable says it has
// arrived. The thread waits on the steady clock between deliveries; on a
// driven clock there is no thread and each delivery is a task of the clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clock/clock.h"
#include "midi/driver/link_model.h"

namespace Efra::MIDI::Driver {

// How a line's thread has kept to its timetable since the line began.
struct LinePunctuality {
  // From each message's arrival to the start of its delivery, in all.
  std::chrono::nanoseconds late{0};
  // In the deliveries, in all: whatever the receiver does before it returns.
  std::chrono::nanoseconds delivering{0};
};

class CLinkLine {
 public:
  using Clock = std::chrono::steady_clock;
  // Hands a message that has arrived on to its receiver.
  using Delivery = std::function<void(std::vector<uint8_t> message)>;

  // Frames are counted from epoch, which both directions of a link share.
  // The thread carries name, as the system shows it.
  CLinkLine(LinkModel model, Clock::time_point epoch, const std::string& name);
  // Discards what is still on the wire and joins the thread.
  ~CLinkLine();
  CLinkLine(const CLinkLine&) = delete;
  CLinkLine& operator=(const CLinkLine&) = delete;

  // Puts a message on the wire now; deliver gets it when it arrives, after
  // every message put on before it has been delivered. Any thread.
  void Carry(std::vector<uint8_t> message, Delivery deliver);
  LinePunctuality Punctuality();

 private:
  struct Passage {
    Clock::time_point arrival;
    std::vector<uint8_t> message;
    Delivery deliver;
  };

  void Run();
  void CarryOnTheClock(Clock::time_point arrival, std::vector<uint8_t> message, Delivery deliver);

  const Clock::time_point epoch_;
  Drovik::Clock::IClock* const driven_;        // null on the machine's clock
  std::deque<Drovik::Clock::TaskKey> booked_;  // on the driven clock, in order
  std::mutex mutex_;
  std::condition_variable wake_;
  CLinkTimetable timetable_;
  // In order of arrival: a timetable never lets a message overtake another.
  std::deque<Passage> wire_;
  LinePunctuality punctuality_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest is there
};

}  // namespace Efra::MIDI::Driver
