// A program a test runs on a pseudo-terminal of its own, as a person at a
// terminal would: its standard input, output and error are the terminal,
// which is its controlling terminal too. The test reads what the terminal
// shows and types on it. Stopped by its own pid.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Drovik::Test {

class CPtyProcess {
 public:
  // Runs program with args and this process's environment, on a terminal
  // of columns by rows.
  CPtyProcess(const std::string& program, const std::vector<std::string>& args, int columns = 80,
              int rows = 24);
  // Stops it if it still runs: SIGTERM, then SIGKILL after a while.
  ~CPtyProcess();
  CPtyProcess(const CPtyProcess&) = delete;
  CPtyProcess& operator=(const CPtyProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Reads the terminal until what it showed holds text; false at the end of
  // the output or after the limit.
  bool WaitForOutput(const std::string& text, int seconds);
  // Typed on the terminal, which echoes it.
  void Type(const std::string& text);
  // Reads the terminal on until the program ends: its exit status; -1 when
  // a signal ended it, or while it still runs after the limit.
  int Wait(int seconds);
  // Everything the terminal showed so far, as the program wrote it with the
  // terminal's line ends ("\r\n") and the echo of what was typed.
  const std::string& Output() const { return output_; }

 private:
  // Reads what is there, waiting up to milliseconds for the first of it;
  // false once the terminal has nobody on its other side.
  bool Read(int milliseconds);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;  // the program's side of the terminal is closed
  std::string output_;
};

}  // namespace Drovik::Test
