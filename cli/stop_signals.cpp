/*
 * Registers SIGINT, SIGTERM and SIGHUP with the loop's signal base and ignores SIGPIPE. It also
 * maps a signal to its exit status and its shown name.
 */
#include "cli/stop_signals.h"

#include <csignal>

namespace Drovik::Cli {

CStopSignals::CStopSignals() : CLoopSignals({SIGINT, SIGTERM, SIGHUP}) {
  std::signal(SIGPIPE, SIG_IGN);
}

int StopStatus(int signal) {
  return 128 + signal;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace Drovik::Cli
