// The updater's output for scripts that update drums in a batch: one JSON
// object a line, each with its "event" ("version", "status", "progress" or,
// last, "result"), the phase, the percentage (null before there is one), the
// rate in bytes a second and the seconds left (null when not known); a
// status carries its text, the result "updated", "failed" or "interrupted",
// the exit status and, unless updated, the error (for an interrupted run,
// where the drum was left).
#pragma once

#include <ostream>
#include <string>

#include "cli/update_output.h"

namespace Drovik::Cli {

class CJsonProgress final : public CUpdateOutput {
 public:
  explicit CJsonProgress(std::ostream& out) : out_(out) {}

  void Result(int status, const std::string& failure) override;
  void Interrupted(int status, const std::string& state) override;

 private:
  void ShowVersion(const std::string& line, const std::string& version) override;
  void ShowText(const std::string& text) override;
  void ShowProgress() override;
  void WriteResult(const char* result, int status, const std::string& error);

  std::ostream& out_;
};

}  // namespace Drovik::Cli
