// How drovik-update words a line of its log, when its output is not a
// terminal: the time since the run began, then what happened.
#pragma once

#include <string>

#include "update/update_tracker.h"

namespace Drovik::Cli {

// "[  12.3s] text".
std::string LogLine(double seconds, const std::string& text);

// Where the update stands, for a log: "sending 40% 17.1 kB/s, 0:21 left",
// with the figures there are.
std::string LogProgress(const UpdateSnapshot& snapshot);

}  // namespace Drovik::Cli
