// The updater's output on a console: every status text and message on a
// line of its own, as the window's status line would show them one after the
// other, and the progress as "progress NN%" lines; on a terminal, a bar
// redrawn in place instead, with the phase and, while the image is sent, the
// rate and the time left. Quiet, only the errors, the warnings and the final
// line.
#pragma once

#include <ostream>
#include <string>

#include "cli/update_output.h"

namespace Drovik::Cli {

class CConsoleProgress final : public CUpdateOutput {
 public:
  // terminal: out is a terminal, where the bar is redrawn in place.
  CConsoleProgress(std::ostream& out, bool terminal, bool quiet = false)
      : out_(out), terminal_(terminal && !quiet), quiet_(quiet) {}

  // Ends the bar's line, so that what follows starts on a line of its own.
  void Finish();
  // What went wrong goes to the error stream, from the caller.
  void Result(int, const std::string&) override { Finish(); }
  void Interrupted(int, const std::string&) override { Finish(); }

 private:
  void ShowVersion(const std::string& line, const std::string& version) override;
  void ShowText(const std::string& text) override;
  // Even quiet: it answers what the user just did.
  void ShowWarning(const std::string& line) override { Print(line); }
  void ShowProgress() override;
  void Print(const std::string& line);
  void DrawBar();

  std::ostream& out_;
  const bool terminal_;
  const bool quiet_;
  bool barShown_ = false;
};

}  // namespace Drovik::Cli
