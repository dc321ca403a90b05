// What drovik-update shows of an update, whatever the form: the engine
// speaks to it as to the window, and it follows the phase and the figures
// and remembers what was said last, for the form to show as it will.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "cli/send_plan.h"
#include "cli/update_tracker.h"
#include "update/progress.h"

namespace Drovik::Cli {

class CUpdateOutput : public IProgress {
 public:
  using Now = std::function<ProgressClock::time_point()>;

  CUpdateOutput() = default;
  CUpdateOutput(const CUpdateOutput&) = delete;
  CUpdateOutput& operator=(const CUpdateOutput&) = delete;
  virtual ~CUpdateOutput() = default;

  // Changes only: the engine tells the same percentage once a block.
  void SetProgress(int percent) final;
  void ShowMessage(const wxString& text) final { Text(text.utf8_string()); }
  void SetStatus(const wxString& text) final { Text(text.utf8_string()); }
  void SetVersionText(const wxString& text) final;
  // A button, which a console does not have.
  void EnableUpdate(bool) final {}

  // Said in brackets after the version of the OS to install; empty for nothing.
  void SetVersionNote(std::string note) { versionNote_ = std::move(note); }
  // The image being sent, whose bytes give the rate; without it there is none.
  void SetPlan(CSendPlan plan) { tracker_.SetPlan(std::move(plan)); }
  // Where the times come from; tests give their own.
  void SetClock(Now now) { now_ = std::move(now); }

  // A line of the program's own, such as the drum it found.
  void Say(const std::string& line) { ShowText(line); }
  // A line the user must see whatever the form, such as what stopping now does.
  void Warn(const std::string& line) { ShowWarning(line); }
  // The run is over, with its exit status and, when it failed, why.
  virtual void Result(int status, const std::string& failure) = 0;
  // A signal stopped the run: its exit status, and where the drum was left.
  virtual void Interrupted(int status, const std::string& state) = 0;

  const std::string& LastText() const { return lastText_; }
  // The last text that began with "ERROR: "; empty when there was none.
  const std::string& LastError() const { return lastError_; }

 protected:
  static bool IsError(const std::string& text) { return text.rfind("ERROR: ", 0) == 0; }

  // line: the whole line as a console shows it; version: the version alone.
  virtual void ShowVersion(const std::string& line, const std::string& version) = 0;
  virtual void ShowText(const std::string& text) = 0;
  virtual void ShowWarning(const std::string& line) { ShowText(line); }
  virtual void ShowProgress() = 0;

  const UpdateSnapshot& Snapshot() const { return tracker_.Snapshot(); }

 private:
  void Text(const std::string& text);

  Now now_ = &ProgressClock::now;
  CUpdateTracker tracker_;
  std::string versionNote_;
  std::string lastText_;
  std::string lastError_;
};

}  // namespace Drovik::Cli
