/*
 * Words drovik-update's log lines for non-terminal output: LogLine puts the elapsed seconds before
 * a text, and LogProgress gives the phase, percentage and rate figures.
 */
#include "cli/log_line.h"

#include <cstdio>

#include "update/progress_text.h"

namespace Drovik::Cli {

std::string LogLine(double seconds, const std::string& text) {
  char stamp[32];
  // A negative time prints as 0.0; the width of six keeps stamps aligned, so 12.3 gives "[  12.3s]
  // ".
  std::snprintf(stamp, sizeof stamp, "[%6.1fs] ", seconds < 0 ? 0.0 : seconds);
  return stamp + text;
}

std::string LogProgress(const UpdateSnapshot& snapshot) {
  std::string line = PhaseName(snapshot.phase);
  // A negative percent means none is known yet, so the line shows only the phase.
  if (snapshot.percent >= 0) line += " " + std::to_string(snapshot.percent) + "%";
  const std::string figures = FiguresText(snapshot.bytesPerSecond, snapshot.secondsLeft);
  if (!figures.empty()) line += " " + figures;
  return line;
}

}  // namespace Drovik::Cli
