// The signals that ask drovik-update to stop (SIGINT, SIGTERM, SIGHUP), taken
// on the event loop rather than in a handler: they are blocked in every
// thread and read from a signalfd, so no thread of the MIDI system sees a
// call cut short, and deciding what a signal means happens where the engine
// lives. A closed standard output (SIGPIPE) is ignored: writing then fails,
// and the output goes quiet while the update goes on.
#pragma once

#include <wx/evtloopsrc.h>

#include <functional>
#include <memory>

namespace Drovik::Cli {

class CStopSignals {
 public:
  using OnSignal = std::function<void(int signal)>;

  // Before any thread starts: threads started later inherit the block. The
  // signals stay blocked after the object is gone, so that one arriving as
  // the program ends cannot change how it ends.
  CStopSignals();
  ~CStopSignals();
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

  // The next signal received and not taken yet; 0 for none.
  int Take();

  // While the returned object lives, onSignal hears of every signal on the
  // thread that runs the event loops, once the toolkit is initialised.
  class CWatch;
  std::unique_ptr<CWatch> Watch(OnSignal onSignal);

 private:
  int fd_ = -1;
};

class CStopSignals::CWatch final : public wxEventLoopSourceHandler {
 public:
  CWatch(CStopSignals& signals, OnSignal onSignal);
  ~CWatch() override;
  CWatch(const CWatch&) = delete;
  CWatch& operator=(const CWatch&) = delete;

  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}

 private:
  CStopSignals& signals_;
  OnSignal onSignal_;
  wxEventLoopSource* source_ = nullptr;
};

// The status a program stopped by this signal exits with, as a shell reports
// one killed by it: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
int StopStatus(int signal);
// "SIGINT", "SIGTERM", "SIGHUP".
const char* SignalName(int signal);

}  // namespace Drovik::Cli
