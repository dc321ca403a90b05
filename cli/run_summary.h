// The one line every run of drovik-update ends with, read off the update's
// facts: what was done to the drum, how long it took and, when it failed,
// where and where the trace is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "update/update_facts.h"

namespace Drovik::Cli {

enum class RunEnd {
  kUpdated,   // the drum runs the new OS, verified
  kUpToDate,  // it ran that version and build already: nothing written
  kDeclined,  // the user said no to the question: nothing written
  kFailed,
  kInterrupted,  // a signal stopped the run
};

// "updated", "up-to-date", "declined", "failed", "interrupted".
const char* RunEndName(RunEnd end);

// "652,250".
std::string GroupedNumber(uint64_t number);

struct RunSummary {
  RunEnd end = RunEnd::kFailed;
  UpdateFacts facts;
  UpdatePhase lastActive = UpdatePhase::kConnecting;  // where it failed or stopped
  double seconds = 0;                                 // since the run began
  std::optional<double> bytesPerSecond;               // while sending, on average
  std::string signal;                                 // "SIGINT", when interrupted
  std::string trace;                                  // the kept trace; empty for none
};

// "Updated the drum from v1.20 (build 96) to v1.24 (build 134) in 38.2 s:
// 652,250 bytes at 17.1 kB/s, verified.", and the like for every other end.
std::string SummaryLine(const RunSummary& summary);

}  // namespace Drovik::Cli
