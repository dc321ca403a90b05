// The updater's progress interface on a console: every status text and
// message on a line of its own, as the window's status line would show them
// one after the other, and the progress as a bar on a terminal or as
// "progress NN%" lines elsewhere.
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "update/progress.h"

namespace Drovik::Cli {

class CConsoleProgress final : public IProgress {
 public:
  // terminal: out is a terminal, where the bar is redrawn in place.
  CConsoleProgress(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  void SetProgress(int percent) override;
  void ShowMessage(const wxString& text) override { Line(text); }
  void SetStatus(const wxString& text) override { Line(text); }
  void SetVersionText(const wxString& text) override;
  // A button, which a console does not have.
  void EnableUpdate(bool) override {}

  // Said in brackets after the version of the OS to install; empty for nothing.
  void SetVersionNote(std::string note) { versionNote_ = std::move(note); }

  // Ends the bar's line, so that what follows starts on a line of its own.
  void Finish();

  const std::string& LastText() const { return lastText_; }
  // The last text that began with "ERROR: "; empty when there was none.
  const std::string& LastError() const { return lastError_; }

 private:
  void Line(const wxString& text);
  void Print(const std::string& line);
  void DrawBar();

  std::ostream& out_;
  const bool terminal_;
  std::string versionNote_;
  int percent_ = -1;  // none shown yet
  bool barShown_ = false;
  std::string lastText_;
  std::string lastError_;
};

}  // namespace Drovik::Cli
