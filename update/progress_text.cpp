/*
 * Formats an update's rate, time left and phase as the short strings a terminal progress bar shows
 * after its percentage.
 */
#include "update/progress_text.h"

#include <cmath>
#include <cstdio>

namespace Drovik {

std::string RateText(double bytesPerSecond) {
  char text[32];
  // Each bound sits half a printed digit below the next unit, so 999.7 B/s prints as 1.0 kB/s, not
  // 1000 B/s.
  if (bytesPerSecond < 999.5) {
    std::snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
  } else if (bytesPerSecond < 999.95e3) {
    std::snprintf(text, sizeof text, "%.1f kB/s", bytesPerSecond / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / 1e6);
  }
  return text;
}

std::string TimeLeftText(double seconds) {
  // Zero or less reads as 0; 6.2 rounds up to 7, giving "0:07 left", and 3723 gives "1:02:03
  // left".
  const long whole = seconds > 0 ? static_cast<long>(std::ceil(seconds)) : 0;
  char text[32];
  if (whole < 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld left", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld left", whole / 3600, whole / 60 % 60,
                  whole % 60);
  }
  return text;
}

std::string FiguresText(const std::optional<double>& bytesPerSecond,
                        const std::optional<double>& secondsLeft) {
  std::string figures;
  if (bytesPerSecond) figures = RateText(*bytesPerSecond);
  // The comma goes in only when a rate comes before it.
  if (secondsLeft) figures += (figures.empty() ? "" : ", ") + TimeLeftText(*secondsLeft);
  return figures;
}

std::string ProgressTail(const UpdateSnapshot& snapshot) {
  const std::string figures = FiguresText(snapshot.bytesPerSecond, snapshot.secondsLeft);
  return PhaseName(snapshot.phase) + (figures.empty() ? "" : ", " + figures);
}

}  // namespace Drovik
