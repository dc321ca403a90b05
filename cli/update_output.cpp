#include "cli/update_output.h"

namespace Drovik::Cli {

void CUpdateOutput::SetProgress(int percent) {
  if (percent == Snapshot().percent) return;
  tracker_.Percent(percent, now_());
  ShowProgress();
}

// The window shows it on a line of its own, apart from the status line.
void CUpdateOutput::SetVersionText(const wxString& text) {
  const std::string version = text.utf8_string();
  const std::string note = versionNote_.empty() ? "" : " (" + versionNote_ + ")";
  ShowVersion("OS to install: " + version + note, version);
}

void CUpdateOutput::Text(const std::string& text) {
  lastText_ = text;
  if (IsError(text)) lastError_ = text;
  tracker_.Text(text, now_());
  ShowText(text);
}

}  // namespace Drovik::Cli
