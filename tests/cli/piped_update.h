// drovik-update as a child process whose standard output is a small pipe
// that the test reads a line at a time. While the test reads nothing, the
// program waits in its next write once the pipe is full, so that it cannot
// run far past the line the test acts on, however slow the test is.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Drovik::Test {

class CPipedUpdate {
 public:
  // args and environment as CUpdaterProcess takes them.
  CPipedUpdate(const std::vector<std::string>& args, const std::vector<std::string>& environment);
  ~CPipedUpdate();
  CPipedUpdate(const CPipedUpdate&) = delete;
  CPipedUpdate& operator=(const CPipedUpdate&) = delete;

  // False when the program or its pipe could not be made as asked.
  bool Started() const { return pid_ > 0; }
  // Reads lines until one holds text; false at the end of the output or
  // after the limit.
  bool ReadUntil(const std::string& text, int seconds);
  // Reads the output to its end, and waits for the exit status; -1 after the
  // limit.
  int Finish(int seconds);
  // Closes the reading end: the program's next write fails.
  void CloseOutput();
  void Signal(int signal);
  // Waits for the exit status without reading; -1 after the limit.
  int Wait(int seconds);

  // The lines read so far, without their line ends.
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string Errors() const;

 private:
  // One line read into lines_; false at the end of the output or the deadline.
  bool ReadLine(double deadlineSeconds);

  pid_t pid_ = -1;
  int out_ = -1;
  std::string errorPath_;
  std::string pending_;
  std::vector<std::string> lines_;
  int status_ = -1;
};

}  // namespace Drovik::Test
