// The terminal's change of size (SIGWINCH), taken on the event loop as the
// stop signals are (see cli/loop_signals.h), so that the bar is redrawn at
// the new width where the output lives.
#pragma once

#include <functional>
#include <memory>

#include "cli/loop_signals.h"

namespace Drovik::Cli {

class CResizeSignal final : public CLoopSignals {
 public:
  using OnResize = std::function<void()>;

  // Before any thread starts. Left unread, the signal does nothing anyway.
  CResizeSignal();

  // Whether the size changed since last asked: reads every signal pending,
  // since a drag of the window's corner sends many and only the last size
  // matters.
  bool Take();

  // While the returned object lives, onResize hears once of the signals
  // pending each time the loop looks, on the thread that runs the event loops.
  std::unique_ptr<CWatch> Watch(OnResize onResize);
};

}  // namespace Drovik::Cli
