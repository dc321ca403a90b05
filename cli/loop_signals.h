// Signals taken on the event loop rather than in a handler: they are blocked
// in every thread and read from a signalfd, so no thread of the MIDI system
// sees a call cut short, and what a signal means is decided where the
// engine and the output live.
#pragma once

#include <wx/evtloopsrc.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace Drovik::Cli {

class CLoopSignals {
 public:
  using OnSignal = std::function<void(int signal)>;

  // Before any thread starts: threads started later inherit the block. The
  // signals stay blocked after the object is gone, so that one arriving as
  // the program ends cannot change how it ends. Without a signalfd they are
  // left as they were.
  explicit CLoopSignals(std::initializer_list<int> signals);
  ~CLoopSignals();
  CLoopSignals(const CLoopSignals&) = delete;
  CLoopSignals& operator=(const CLoopSignals&) = delete;

  // The next signal received and not taken yet; 0 for none.
  int Take();

  // While the returned object lives, onSignal hears of every signal on the
  // thread that runs the event loops, once the toolkit is initialised.
  class CWatch;
  std::unique_ptr<CWatch> Watch(OnSignal onSignal);

 private:
  int fd_ = -1;
};

class CLoopSignals::CWatch final : public wxEventLoopSourceHandler {
 public:
  CWatch(CLoopSignals& signals, OnSignal onSignal);
  ~CWatch() override;
  CWatch(const CWatch&) = delete;
  CWatch& operator=(const CWatch&) = delete;

  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}

 private:
  CLoopSignals& signals_;
  OnSignal onSignal_;
  wxEventLoopSource* source_ = nullptr;
};

}  // namespace Drovik::Cli
