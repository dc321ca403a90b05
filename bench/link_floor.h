// The messages of a run in the order the host saw them, with the pauses the
// protocol took between them, and the least time a link would need for
// exactly these: every message takes what its direction's timetable says,
// neither end takes any time to answer, and one waits for the other as the
// protocol does (stop and wait: the drum answers a request once it has
// arrived, the host goes on once the answer has).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/driver/link_model.h"
#include "midi/driver/virtual_driver.h"

namespace Drovik::Bench {

class CExchangeLog {
 public:
  void Sent(const uint8_t* data, size_t size);
  void Received(const uint8_t* data, size_t size);
  // The host holds still this long from now: after the messages logged so far.
  void PauseNow(std::chrono::milliseconds pause);
  // The host held still this long from the last answer it received; what it
  // sent since went out after the pause.
  void PauseAfterLastAnswer(std::chrono::milliseconds pause);

  // The link's time for the messages, in their order, plus the pauses.
  std::chrono::nanoseconds Floor(Efra::MIDI::Driver::LinkModel model) const;
  std::chrono::nanoseconds Pauses() const;
  // What the log holds each way, to hold against what crossed the link.
  Efra::MIDI::Driver::LinkTraffic Traffic() const;

 private:
  enum Kind { kSent, kReceived, kPause };
  struct Entry {
    Kind kind;
    uint8_t first;  // the message's first byte
    size_t size;    // its bytes
    std::chrono::milliseconds pause;
  };

  std::vector<Entry> entries_;
  size_t afterLastAnswer_ = 0;  // where a pause from the last answer goes
};

}  // namespace Drovik::Bench
