// What stopping an update at a signal does to the drum, by how far the update
// had gone: whether the signal stops the run at once, and the line that tells
// the user where the drum was left and what mends it.
#pragma once

#include <string>

namespace Drovik::Cli {

enum class StopPoint {
  kUntouched,    // no update asked of the drum yet
  kBeforeWrite,  // the drum may be in update mode; nothing written yet
  kWriting,      // erasing or sending: the drum has no working OS
  kWritten,      // the new OS is written; only its check is left
};

// updating: the update was started; engineState: the engine's state now.
StopPoint StopPointOf(bool updating, int engineState);

// Said at the first Ctrl-C while the drum is written, which goes on.
extern const char kStopWarning[];

// False only for the first SIGINT mid-write (warned: it was said already):
// stopping then leaves the drum without an OS, so it must be asked twice.
// SIGTERM and SIGHUP come from no one who can be asked.
bool StopsAt(int signal, StopPoint point, bool warned);

// Where the drum was left and what mends it: "mid-write; the drum is left
// ...; run drovik-update again to finish."
std::string StopFacts(StopPoint point);
// drovik-update's one line on it: "drovik-update: stopped by SIGINT " and the facts.
std::string StopLine(int signal, StopPoint point);

}  // namespace Drovik::Cli
