/*
 * Reads the column count of the terminal behind a descriptor with TIOCGWINSZ, or 0 when that query
 * fails.
 */
#include "cli/terminal_width.h"

#include <sys/ioctl.h>

namespace Drovik::Cli {

int TerminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace Drovik::Cli
