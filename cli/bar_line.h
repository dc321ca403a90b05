// The progress bar's line, worded for the terminal's width: the bar, the
// percentage, the phase and the figures where there is room, the phase, the
// percentage and the time left where there is not. It never reaches the last
// column, so that a redraw with "\r" always lands on the same row.
#pragma once

#include <optional>
#include <string>

namespace Drovik::Cli {

struct BarState {
  const char* phase = "";  // "sending", as the phase is named for a log
  std::optional<int> percent;
  std::optional<double> bytesPerSecond;
  std::optional<double> secondsLeft;
};

// From this width on the line has room for the bar and the rate.
constexpr int kBarFromColumns = 60;
// The bar's cells: it takes what the text leaves, within these.
constexpr int kLeastBarCells = 10;
constexpr int kMostBarCells = 50;

// At most columns - 1 characters, all ASCII, so characters are columns:
// "[#####.....]  42% sending, 17.1 kB/s, 0:21 left" from kBarFromColumns on,
// "sending  42%, 0:21 left" below. Without a percentage, the phase alone
// (after an empty bar where there is one). Empty when columns is below 2.
std::string BarLine(const BarState& state, int columns);

}  // namespace Drovik::Cli
