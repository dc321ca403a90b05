// drovik-update and drovik-sim as separate programs on a JACK server of the
// test's own, with drovik-update's wire trace kept for the failure messages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/cli/updater_process.h"
#include "tests/support/child_process.h"
#include "tests/support/jack_server.h"

namespace Drovik::Test {

class DrovikUpdateOnJack : public testing::Test {
 protected:
  void TearDown() override;

  // Starts drovik-sim with these options and finds the full JACK names of its
  // ports.
  void StartDrum(std::vector<std::string> args);
  // drovik-update on those ports, with "NAME=value" environment settings.
  // drovik-sim is a drum the program cannot tell from a real one: the yes to
  // the stand-in image is given unless the settings take it back.
  // drovik-update with no ports named and no settings saved: it looks for the
  // drum itself.
  std::unique_ptr<CUpdaterProcess> StartUpdateFinding(std::vector<std::string> environment,
                                                      const std::string& program);
  // program: a drovik-update built with another image, for one.
  std::unique_ptr<CUpdaterProcess> StartUpdate(std::vector<std::string> environment = {},
                                               const std::string& program = DROVIK_UPDATE_PATH);
  // The same with more arguments (--json, say) before the ports and the trace.
  std::unique_ptr<CUpdaterProcess> StartUpdateWith(std::vector<std::string> args,
                                                   std::vector<std::string> environment,
                                                   const std::string& program);
  // Starts the drum with drumArgs and runs drovik-update with environment
  // until it verifies, at most three times. Over a whole image a loaded
  // machine's JACK server may miss a cycle, and the frame in flight then is
  // lost: the update can only fail on its time-out. Such a run must fail, and
  // it is tried again only when the server itself logged a missed cycle
  // during it; any other failure is the result at once. status receives the
  // last run's exit status, failures what the runs tried again lost.
  std::unique_ptr<CUpdaterProcess> UpdateAcrossLateCycles(
      const std::vector<std::string>& drumArgs, const std::vector<std::string>& environment,
      int seconds, int& status, std::string& failures);
  // Waits until the drum's ports are listed, as at its start or when they
  // are back after they vanished, and keeps their full names.
  void AwaitDrumPorts();

  // The trace's lines.
  std::vector<std::string> Trace() const;
  // The end of the trace, which tells a lost frame from a wrong one.
  std::string TraceTail() const;

  // The dummy backend's timer wakes late on a loaded machine, and a late
  // cycle loses the MIDI events in flight; a 5.3 ms period leaves room for
  // that, where the default 1.3 ms lost a frame in a few runs under load.
  CJackServer server_{256};
  std::unique_ptr<CChildProcess> drum_;
  std::string in_, out_;
  const std::string trace_;

 public:
  DrovikUpdateOnJack();
};

constexpr const char kTimeoutText[] = "ERROR: Timeout: No reply from drum. Please try again.";

}  // namespace Drovik::Test
