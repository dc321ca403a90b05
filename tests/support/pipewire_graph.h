// A private PipeWire graph for a test: a session bus, pipewire and
// wireplumber of the test's own, under a runtime directory nobody else uses,
// each stopped by its own pid. While it lives, this process's environment
// points there, so that the JACK programs a test runs through pw-jack join
// this graph and never the desktop's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_variable.h"

namespace Drovik::Test {

class CPipeWireGraph {
 public:
  CPipeWireGraph();
  ~CPipeWireGraph();
  CPipeWireGraph(const CPipeWireGraph&) = delete;
  CPipeWireGraph& operator=(const CPipeWireGraph&) = delete;

  // The programs the graph needs that are not on the PATH, by name; empty
  // when all are there. A test skips with these rather than fail.
  const std::string& Missing() const { return missing_; }
  // True once a JACK client run through pw-jack connects, and the session
  // manager has joined.
  bool Ready() const { return ready_; }
  // The full path of pw-jack, which runs a program with PipeWire's JACK
  // library.
  const std::string& PwJack() const { return pwJack_; }
  // The daemons' output, for a failure's message.
  std::string Log() const;

 private:
  bool WaitUntilReady();
  void Stop();

  std::string missing_;
  std::string pwJack_;
  std::string directory_;
  std::vector<std::unique_ptr<CScopedVariable>> environment_;
  // Started in this order, stopped in the reverse one.
  std::unique_ptr<CChildProcess> bus_, pipewire_, wireplumber_;
  bool ready_ = false;
};

// The full path of program as the PATH finds it; nothing when it is not
// there.
std::optional<std::string> FindOnPath(const std::string& program);

}  // namespace Drovik::Test
