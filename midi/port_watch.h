// Tells when an open device's ports disappear and when they are back. MIDI
// systems give no notice of a device unplugged or restarting, so the watch
// compares the driver's port lists on a timer, on the UI thread.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Efra::MIDI {

class IPortWatchSink {
 public:
  virtual void OnPortsGone() = 0;  // either port is no longer listed
  virtual void OnPortsBack() = 0;  // both are listed again (after a gone)

 protected:
  ~IPortWatchSink() = default;
};

// Each change is reported once: gone, then back, then gone... The sink may
// call Watch or Stop from its calls, but must not destroy the watch there.
class CPortWatch : public wxEvtHandler {
 public:
  // present: whether a name counts as listed, given the current list; the
  // owner passes its name rule. Null: listed under exactly that name.
  using Present =
      std::function<bool(const std::vector<std::string>& names, const std::string& wanted)>;

  CPortWatch(IPortWatchSink* sink, Present present,
             std::chrono::milliseconds interval = std::chrono::milliseconds(250));
  ~CPortWatch() override;
  CPortWatch(const CPortWatch&) = delete;
  CPortWatch& operator=(const CPortWatch&) = delete;

  // Starts polling, or goes on with other names; the ports count as present now.
  void Watch(const std::string& in, const std::string& out);
  // No more polling; Gone() is false until the next Watch.
  void Stop();
  // The ports count as gone though listed (opening them failed): the next
  // poll that finds them listed reports them back again.
  void StillGone();
  bool Gone() const { return gone_; }

 private:
  void Poll();
  bool Listed();

  IPortWatchSink* const sink_;
  const Present present_;
  const std::chrono::milliseconds interval_;
  std::string in_, out_;
  bool gone_ = false;
  wxTimer timer_;
};

}  // namespace Efra::MIDI
