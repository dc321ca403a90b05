#include "cli/bar_line.h"

#include <algorithm>
#include <cstdio>

#include "update/progress_text.h"

namespace Drovik::Cli {
namespace {

int Clamped(int percent) {
  return std::clamp(percent, 0, 100);
}

// Three wide, so that the text after it stays put as the figure grows.
std::string PercentText(int percent) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d%%", Clamped(percent));
  return text;
}

std::string Cut(std::string line, size_t room) {
  if (line.size() > room) line.resize(room);
  return line;
}

// The room the text after the bar is given whatever it says now, so that the
// bar keeps its length as the phase and the figures come and go: " 100%
// restarting, 999.9 kB/s, 59:59 left" fits.
constexpr int kTextRoom = 41;

std::string WideLine(const BarState& state, const std::string& phase, size_t room) {
  std::string text = " " + (state.percent ? PercentText(*state.percent) : "    ") + " " + phase;
  if (state.percent) {
    const std::string figures = FiguresText(state.bytesPerSecond, state.secondsLeft);
    if (!figures.empty()) text += ", " + figures;
  }
  const int left = static_cast<int>(room) - 2 - kTextRoom;
  const int cells = std::clamp(left, kLeastBarCells, kMostBarCells);
  const int filled = state.percent ? Clamped(*state.percent) * cells / 100 : 0;
  return Cut("[" + std::string(static_cast<size_t>(filled), '#') +
                 std::string(static_cast<size_t>(cells - filled), '.') + "]" + text,
             room);
}

// A time left cut short would read as another time: it goes whole or not
// at all.
std::string NarrowLine(const BarState& state, const std::string& phase, size_t room) {
  std::string line = phase;
  if (state.percent) {
    line += " " + PercentText(*state.percent);
    if (state.secondsLeft) {
      const std::string timed = line + ", " + TimeLeftText(*state.secondsLeft);
      if (timed.size() <= room) return timed;
    }
  }
  return Cut(line, room);
}

}  // namespace

std::string BarLine(const BarState& state, int columns) {
  if (columns < 2) return "";
  const size_t room = static_cast<size_t>(columns - 1);
  const std::string phase = state.phase ? state.phase : "";
  return columns >= kBarFromColumns ? WideLine(state, phase, room) : NarrowLine(state, phase, room);
}

}  // namespace Drovik::Cli
