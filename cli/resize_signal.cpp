#include "cli/resize_signal.h"

#include <csignal>

namespace Drovik::Cli {

CResizeSignal::CResizeSignal() : CLoopSignals({SIGWINCH}) {}

bool CResizeSignal::Take() {
  bool taken = false;
  while (CLoopSignals::Take() != 0) taken = true;
  return taken;
}

// The signal is not queued: however many came while the loop was busy, one
// is read, and the bar is drawn once.
std::unique_ptr<CLoopSignals::CWatch> CResizeSignal::Watch(OnResize onResize) {
  return CLoopSignals::Watch([onResize = std::move(onResize)](int) { onResize(); });
}

}  // namespace Drovik::Cli
