// The event loop's watch over an input port's wake: the loop calls the
// stream on its own thread when messages wait.
//
// A watch is never freed while a loop may still call it: a loop that found
// several descriptors ready calls each one's handler in turn, and an earlier
// handler (a time-out that closes the ports) may have closed the stream since.
// A stopped watch calls nobody, and the next stream takes it again.
#pragma once

#include <wx/evtloopsrc.h>

#include <cstdint>
#include <memory>

namespace Efra::MIDI {

class IInputWakeSink {
 public:
  virtual void OnInputWake() = 0;

 protected:
  ~IInputWakeSink() = default;
};

class CInputWatch final : private wxEventLoopSourceHandler {
 public:
  // Null when no event loop can watch the descriptor.
  static CInputWatch* Start(int fd, IInputWakeSink* sink);
  // Nothing is called from now on; the watch goes back to the pool.
  void Stop();
  // Moves on at each Stop: a sink that compares it before and after a call
  // out knows whether it was stopped, however the watch was reused since.
  uint64_t Generation() const { return generation_; }

  CInputWatch() = default;
  ~CInputWatch() override;
  CInputWatch(const CInputWatch&) = delete;
  CInputWatch& operator=(const CInputWatch&) = delete;

 private:
  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}

  IInputWakeSink* sink_ = nullptr;
  std::unique_ptr<wxEventLoopSource> source_;
  uint64_t generation_ = 0;
};

}  // namespace Efra::MIDI
