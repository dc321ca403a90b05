#include "bench/link_floor.h"

#include <algorithm>

namespace Drovik::Bench {

using Efra::MIDI::Driver::CLinkTimetable;
using Efra::MIDI::Driver::LinkModel;
using Efra::MIDI::Driver::LinkTraffic;

void CExchangeLog::Sent(const uint8_t* data, size_t size) {
  entries_.push_back({kSent, size > 0 ? data[0] : uint8_t{0}, size, {}});
}

void CExchangeLog::Received(const uint8_t* data, size_t size) {
  entries_.push_back({kReceived, size > 0 ? data[0] : uint8_t{0}, size, {}});
  afterLastAnswer_ = entries_.size();
}

void CExchangeLog::PauseNow(std::chrono::milliseconds pause) {
  entries_.push_back({kPause, 0, 0, pause});
}

void CExchangeLog::PauseAfterLastAnswer(std::chrono::milliseconds pause) {
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(afterLastAnswer_),
                  {kPause, 0, 0, pause});
  ++afterLastAnswer_;
}

// The host sends when it is free; the drum answers when the host's last
// message has arrived; the host is free again once the answer has arrived. A
// message the host sent just before a pause (a restart request) crosses
// during the pause.
std::chrono::nanoseconds CExchangeLog::Floor(LinkModel model) const {
  CLinkTimetable out(model), in(model);
  std::chrono::nanoseconds hostFree{0}, lastSentArrives{0};
  for (const Entry& entry : entries_) {
    switch (entry.kind) {
      case kSent: lastSentArrives = out.Book(hostFree, entry.first, entry.size); break;
      case kReceived:
        hostFree = std::max(hostFree, in.Book(lastSentArrives, entry.first, entry.size));
        break;
      case kPause: hostFree += entry.pause; break;
    }
  }
  return hostFree;
}

std::chrono::nanoseconds CExchangeLog::Pauses() const {
  std::chrono::nanoseconds pauses{0};
  for (const Entry& entry : entries_) pauses += entry.pause;
  return pauses;
}

LinkTraffic CExchangeLog::Traffic() const {
  LinkTraffic traffic;
  for (const Entry& entry : entries_) {
    if (entry.kind == kPause) continue;
    auto& count = entry.kind == kSent ? traffic.fromHost : traffic.toHost;
    ++count.messages;
    count.bytes += entry.size;
  }
  return traffic;
}

}  // namespace Drovik::Bench
