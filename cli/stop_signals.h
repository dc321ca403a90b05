// The signals that ask drovik-update to stop (SIGINT, SIGTERM, SIGHUP), taken
// on the event loop (see cli/loop_signals.h), where deciding what a signal
// means happens beside the engine. A closed standard output (SIGPIPE) is
// ignored: writing then fails, and the output goes quiet while the update
// goes on.
#pragma once

#include "cli/loop_signals.h"

namespace Drovik::Cli {

class CStopSignals final : public CLoopSignals {
 public:
  // Before any thread starts.
  CStopSignals();
};

// The status a program stopped by this signal exits with, as a shell reports
// one killed by it: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
int StopStatus(int signal);
// "SIGINT", "SIGTERM", "SIGHUP".
const char* SignalName(int signal);

}  // namespace Drovik::Cli
