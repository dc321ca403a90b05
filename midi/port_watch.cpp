/*
 * Polls the driver's input and output port lists on a timer bound to this handler, and calls the
 * sink only when presence flips. Watch counts the ports present, while StillGone counts them gone,
 * so the next poll that finds them listed reports them back.
 */
#include "midi/port_watch.h"

#include <algorithm>

#include "midi/driver/midi_driver.h"

namespace Efra::MIDI {

CPortWatch::CPortWatch(IPortWatchSink* sink, Present present, std::chrono::milliseconds interval)
    : sink_(sink), present_(std::move(present)), interval_(interval), timer_(this) {
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
}

CPortWatch::~CPortWatch() {
  timer_.Stop();
}

void CPortWatch::Watch(const std::string& in, const std::string& out) {
  in_ = in;
  out_ = out;
  gone_ = false;
  timer_.Start(static_cast<int>(interval_.count()));
}

void CPortWatch::Stop() {
  timer_.Stop();
  gone_ = false;
}

void CPortWatch::StillGone() {
  gone_ = true;
  if (!timer_.IsRunning()) timer_.Start(static_cast<int>(interval_.count()));
}

void CPortWatch::Poll() {
  const bool listed = Listed();
  // Listed equal to not gone means nothing changed since the last report: for example, gone_ false
  // with both ports listed returns here silently.
  if (listed == !gone_) return;
  // The flag is updated before the sink is called, so a Watch or Stop made from inside the call
  // has the last word.
  gone_ = !listed;
  if (gone_) {
    sink_->OnPortsGone();
  } else {
    sink_->OnPortsBack();
  }
}

bool CPortWatch::Listed() {
  Driver::IDriver& driver = Driver::CurrentDriver();
  const auto present = [this](const std::vector<std::string>& names, const std::string& wanted) {
    if (present_) return present_(names, wanted);
    return std::find(names.begin(), names.end(), wanted) != names.end();
  };
  // Both ports must be listed; without a present rule, only an exact name counts.
  return present(driver.InputNames(), in_) && present(driver.OutputNames(), out_);
}

}  // namespace Efra::MIDI
