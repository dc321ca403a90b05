// The updater's output for scripts that update drums in a batch: one JSON
// object a line. Every object has its "event" ("version", "ports", "drum",
// "phase", "status", "estimate", "progress" or, last, "result"), the seconds
// since the start ("elapsed_s"), the phase, the percentage (null before
// there is one), the bytes acknowledged and the image's total ("bytes_done",
// "bytes_total"), the rate in bytes a second and the seconds left (null when
// not known). A status carries its text; "ports" the ports opened; "drum"
// the drum's versions and mode as read. "estimate", as the transfer begins
// over a MIDI system with a period (JACK), carries the seconds the transfer
// takes at it ("estimate_s"), the requests it waits for ("exchanges"), the
// period ("period_frames", "sample_rate"), whether it takes over a minute
// ("long") and, when it does, the text the console shows. The result carries
// "updated", "up-to-date", "declined", "failed" or "interrupted", the exit
// status, the versions before and after, the bytes and the seconds and,
// unless updated, the error (for an interrupted run, where the drum was left).
#pragma once

#include <ostream>
#include <string>

#include "cli/update_output.h"

namespace Drovik::Cli {

class CJsonProgress final : public CUpdateOutput {
 public:
  explicit CJsonProgress(std::ostream& out) : out_(out) {}

 private:
  void ShowVersion(const std::string& line, const std::string& version) override;
  void ShowText(const std::string& text) override;
  void ShowProgress(bool percent) override;
  void ShowPhase() override;
  void ShowEstimate(const TransferEstimate& estimate) override;
  void ShowDrum() override;
  void ShowPorts(const std::string& in, const std::string& out) override;
  void ShowEnd(const RunOutcome& outcome, const RunSummary& summary) override;

  std::ostream& out_;
};

}  // namespace Drovik::Cli
