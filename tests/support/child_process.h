// A program a test starts and stops by its own pid, with its output kept.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Drovik::Test {

class CChildProcess {
 public:
  // Runs program with args; environment: this process's, plus extra ("NAME=value").
  CChildProcess(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnvironment = {});
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Sends SIGTERM and waits (SIGKILL after a while); returns the exit status,
  // or -1 when it had to be killed.
  int Stop();
  // Sends it signal (SIGKILL, say) and returns at once; Wait tells the end.
  void Signal(int signal);
  // Waits for it to end by itself; -1 if it is still running after the limit.
  int Wait(int seconds);
  std::string Output() const;  // stdout and stderr together

 private:
  pid_t pid_ = -1;
  std::string logPath_;
  int status_ = -1;
};

// Waits up to seconds for the child pid to end: its exit status (-1 when a
// signal ended it), kept in status, with pid reaped and set to -1; -1, with
// pid kept, while it still runs after the limit. A pid already reaped gives
// status again.
int WaitForChild(pid_t& pid, int& status, int seconds);
// The whole file as text; empty when it cannot be read.
std::string FileText(const std::string& path);

}  // namespace Drovik::Test
