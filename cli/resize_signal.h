// The terminal's change of size (SIGWINCH), taken on the event loop as the
// stop signals are: blocked in every thread and read from a signalfd, so that
// the bar is redrawn at the new width where the output lives, and no thread
// of the MIDI system sees a call cut short by it.
#pragma once

#include <wx/evtloopsrc.h>

#include <functional>
#include <memory>

namespace Drovik::Cli {

class CResizeSignal {
 public:
  using OnResize = std::function<void()>;

  // Before any thread starts: threads started later inherit the block. The
  // signal stays blocked after the object is gone; unhandled, it does
  // nothing anyway.
  CResizeSignal();
  ~CResizeSignal();
  CResizeSignal(const CResizeSignal&) = delete;
  CResizeSignal& operator=(const CResizeSignal&) = delete;

  // Whether the size changed since last asked: reads every signal pending,
  // since a drag of the window's corner sends many and only the last size
  // matters.
  bool Take();

  // While the returned object lives, onResize hears once of the signals
  // pending each time the loop looks, on the thread that runs the event
  // loops, once the toolkit is initialised.
  class CWatch;
  std::unique_ptr<CWatch> Watch(OnResize onResize);

 private:
  int fd_ = -1;
};

class CResizeSignal::CWatch final : public wxEventLoopSourceHandler {
 public:
  CWatch(CResizeSignal& signal, OnResize onResize);
  ~CWatch() override;
  CWatch(const CWatch&) = delete;
  CWatch& operator=(const CWatch&) = delete;

  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}

 private:
  CResizeSignal& signal_;
  OnResize onResize_;
  wxEventLoopSource* source_ = nullptr;
};

}  // namespace Drovik::Cli
