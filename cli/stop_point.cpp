/*
 * Turns whether an update was started, plus the engine's current state, into a StopPoint. That
 * point decides whether a signal ends the run at once and builds the one line saying where the
 * drum was left. StopsAt and StopLine both take the point that StopPointOf returns, and StopLine
 * joins SignalName with StopFacts.
 */
#include "cli/stop_point.h"

#include <csignal>

#include "cli/stop_signals.h"
#include "update/update_engine.h"

namespace Drovik::Cli {

const char kStopWarning[] =
    "Stopping now leaves the drum in update mode without a working OS; run drovik-update again "
    "to finish. Press Ctrl-C again to stop.";

namespace {

const char kAgain[] = "; run drovik-update again to finish.";

}  // namespace

// The transfer driver runs from the first erase to the last block; after it
// the engine only restarts the drum and asks its version.
StopPoint StopPointOf(bool updating, int engineState) {
  if (!updating) return StopPoint::kUntouched;
  switch (engineState) {
    case CUpdateEngine::kTransferring: return StopPoint::kWriting;
    case CUpdateEngine::kRestarting:
    case CUpdateEngine::kWaitingForOS:
    case CUpdateEngine::kVerifyOS: return StopPoint::kWritten;
    // Once updating is true, every engine state not listed above counts as before the write.
    default: return StopPoint::kBeforeWrite;
  }
}

bool StopsAt(int signal, StopPoint point, bool warned) {
  // At kWriting, a SIGINT with warned false gives false. The same SIGINT with warned true, or a
  // SIGTERM, gives true.
  return point != StopPoint::kWriting || signal != SIGINT || warned;
}

std::string StopFacts(StopPoint point) {
  switch (point) {
    case StopPoint::kUntouched: return "before the update began; the drum is untouched.";
    case StopPoint::kBeforeWrite:
      return std::string("before anything was written; the drum may be waiting in update mode") +
             kAgain;
    case StopPoint::kWriting:
      return std::string("mid-write; the drum is left in update mode without a working OS") +
             kAgain;
    case StopPoint::kWritten:
      return std::string(
                 "after the new OS was written; the drum is restarting into it, "
                 "unchecked") +
             kAgain;
  }
  return "";
}

std::string StopLine(int signal, StopPoint point) {
  return std::string("drovik-update: stopped by ") + SignalName(signal) + " " + StopFacts(point);
}

}  // namespace Drovik::Cli
