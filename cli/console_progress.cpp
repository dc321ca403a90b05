#include "cli/console_progress.h"

namespace Drovik::Cli {
namespace {

constexpr int kBarWidth = 40;
// Back to the start of the line, and clear it.
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

void CConsoleProgress::SetProgress(int percent) {
  if (percent == percent_) return;
  percent_ = percent;
  if (terminal_) {
    DrawBar();
  } else {
    out_ << "progress " << percent << "%" << std::endl;
  }
}

// The window shows it on a line of its own, apart from the status line.
void CConsoleProgress::SetVersionText(const wxString& text) {
  const std::string note = versionNote_.empty() ? "" : " (" + versionNote_ + ")";
  Print("OS to install: " + text.utf8_string() + note);
}

void CConsoleProgress::Finish() {
  if (barShown_) out_ << std::endl;
  barShown_ = false;
}

void CConsoleProgress::Line(const wxString& text) {
  lastText_ = text.utf8_string();
  if (lastText_.rfind("ERROR: ", 0) == 0) lastError_ = lastText_;
  Print(lastText_);
}

// On a terminal the bar stays the last line: a text goes above it.
void CConsoleProgress::Print(const std::string& line) {
  if (barShown_) out_ << kClearLine;
  out_ << line << std::endl;
  if (barShown_) DrawBar();
}

void CConsoleProgress::DrawBar() {
  const int clamped = percent_ < 0 ? 0 : percent_ > 100 ? 100 : percent_;
  const int filled = clamped * kBarWidth / 100;
  out_ << "\r[" << std::string(static_cast<size_t>(filled), '#')
       << std::string(static_cast<size_t>(kBarWidth - filled), '.') << "] ";
  out_.width(3);
  out_ << clamped << "%" << std::flush;
  barShown_ = true;
}

}  // namespace Drovik::Cli
