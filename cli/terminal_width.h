// How many columns the terminal behind a file descriptor has, so that the bar
// redrawn in place never wraps: a wrapped line leaves a stale row behind at
// every redraw, since "\r" only goes back to the start of the last row.
#pragma once

namespace Drovik::Cli {

// What a caller assumes when the width is unknown: the classic terminal's.
constexpr int kDefaultColumns = 80;

// The columns as the terminal tells them now; 0 when unknown (not a
// terminal, or one that says it has no width, as some serial lines do).
int TerminalColumns(int fd);

}  // namespace Drovik::Cli
