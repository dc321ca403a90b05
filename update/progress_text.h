// How the bar on a terminal words where an update stands: its phase, and
// while it sends, the rate and the time left.
#pragma once

#include <optional>
#include <string>

#include "update/update_tracker.h"

namespace Drovik {

// In bytes, kilobytes or megabytes (of 1000) a second: "850 B/s",
// "2.9 kB/s", "1.2 MB/s".
std::string RateText(double bytesPerSecond);

// Whole seconds, rounded up so that what is left never reads as nothing:
// "0:07 left", "4:55 left", "1:02:03 left".
std::string TimeLeftText(double seconds);

// The rate and the time left there are, joined: "2.9 kB/s, 4:55 left"; empty
// for none.
std::string FiguresText(const std::optional<double>& bytesPerSecond,
                        const std::optional<double>& secondsLeft);

// What follows the bar's percentage: "sending, 2.9 kB/s, 4:55 left", or the
// phase alone when there are no figures.
std::string ProgressTail(const UpdateSnapshot& snapshot);

}  // namespace Drovik
