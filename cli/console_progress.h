// The updater's output on a console. On a terminal: every status text and
// message on a line of its own, as the window's status line would show them
// one after the other, below them a bar redrawn in place at the terminal's
// width, with the phase and, while the image is sent, the rate and the time
// left. Into a log: the same texts, a line for each phase and for every tenth
// of the transfer, and the ports, each after the time since the start. Both
// say how long the transfer takes when the MIDI system's period makes it
// longer than a minute.
// Quiet: only the warnings. Every form ends with the run's summary line.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "cli/update_output.h"

namespace Drovik::Cli {

class CConsoleProgress final : public CUpdateOutput {
 public:
  // The terminal's columns now; 0 when unknown.
  using Columns = std::function<int()>;

  // terminal: out is a terminal, where the bar is redrawn in place, as wide
  // as columns says.
  CConsoleProgress(std::ostream& out, bool terminal, bool quiet = false, Columns columns = {});

  // The terminal's width changed: the bar is drawn again to fit it.
  void Redraw();
  // Ends the bar's line, so that what follows starts on a line of its own.
  void Finish();
  void ClearLine() override { Finish(); }

 private:
  void ShowVersion(const std::string& line, const std::string& version) override;
  void ShowText(const std::string& text) override;
  // Even quiet: it answers what the user just did.
  void ShowWarning(const std::string& line) override;
  void ShowProgress(bool percent) override;
  void ShowPhase() override;
  void ShowEstimate(const TransferEstimate& estimate) override;
  void ShowPorts(const std::string& in, const std::string& out) override;
  void ShowEnd(const RunOutcome& outcome, const RunSummary& summary) override;
  // A line of its own: above the bar on a terminal, after the time in a log.
  void Print(const std::string& line);
  void DrawBar();
  int Width() const;

  std::ostream& out_;
  const bool terminal_;
  const bool quiet_;
  const Columns columns_;
  bool barShown_ = false;
  double drawnAt_ = -1;   // when the bar was drawn last, in the run's seconds
  int loggedTenth_ = -1;  // the last tenth of the transfer a log line said
};

}  // namespace Drovik::Cli
