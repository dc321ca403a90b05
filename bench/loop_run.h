// Runs the test program's event loop until the work under measure says it is
// over. Nothing polls: between events the loop sleeps, so the CPU time a
// benchmark reads is the work's own.
#pragma once

#include <chrono>

namespace Drovik::Bench {

class CLoopRun {
 public:
  // Runs the loop until End, or until limit has passed; true when ended. An
  // End that came before the run ends it at once; each run takes one End.
  bool Run(std::chrono::milliseconds limit);
  // From the loop's thread.
  void End();

 private:
  bool ended_ = false;
  bool running_ = false;
};

}  // namespace Drovik::Bench
