// drovik-update as a child process of a test, stopped by its own pid, with
// its standard output and standard error kept apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace Drovik::Test {

class CUpdaterProcess {
 public:
  // environment: "NAME=value", over this process's environment without
  // DROVIK_MIDI_API, DROVIK_MIDI_IN, DROVIK_MIDI_OUT, DROVIK_TIME_SCALE,
  // DROVIK_ALLOW_STAND_IN and DROVIK_SIM_LINK; a later setting of a name wins. program: a
  // drovik-update built with another image, for one.
  CUpdaterProcess(const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {},
                  const std::string& program = DROVIK_UPDATE_PATH);
  ~CUpdaterProcess();
  CUpdaterProcess(const CUpdaterProcess&) = delete;
  CUpdaterProcess& operator=(const CUpdaterProcess&) = delete;

  bool Started() const { return child_->Started(); }
  // The exit status; -1 while it still runs after the limit.
  int Wait(int seconds) { return child_->Wait(seconds); }
  // Sends it signal and returns at once.
  void Signal(int signal) { child_->Signal(signal); }
  std::string Output() const { return child_->Output(); }
  std::string Errors() const;
  // Waits until the standard output holds text; false after the limit.
  bool WaitForOutput(const std::string& text, int seconds);

 private:
  std::string errorPath_;
  std::unique_ptr<CChildProcess> child_;
};

// What drovik-update prints first on standard error under DROVIK_TIME_SCALE.
std::string TimeScaleNotice(const std::string& factor);

// drovik-update's first line: the OS it installs, and what a build with the
// stand-in image says of it.
std::string OsToInstallLine();

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace Drovik::Test
