#include "cli/console_progress.h"

#include "cli/progress_text.h"
#include "cli/update_phase.h"

namespace Drovik::Cli {
namespace {

constexpr int kBarWidth = 40;
// Back to the start of the line, and clear it.
constexpr const char* kClearLine = "\r\033[K";
// Clears what a longer line drawn before left beyond the cursor.
constexpr const char* kClearRest = "\033[K";

}  // namespace

void CConsoleProgress::ShowVersion(const std::string& line, const std::string&) {
  if (!quiet_) Print(line);
}

void CConsoleProgress::ShowText(const std::string& text) {
  if (!quiet_ || IsError(text) || text == kCompletedText) Print(text);
}

void CConsoleProgress::ShowProgress() {
  if (quiet_) return;
  if (terminal_) {
    DrawBar();
  } else {
    out_ << "progress " << Snapshot().percent << "%" << std::endl;
  }
}

void CConsoleProgress::Finish() {
  if (barShown_) out_ << std::endl;
  barShown_ = false;
}

// On a terminal the bar stays the last line from the first text on, so that
// the phase shows before there is a percentage: a text goes above it.
void CConsoleProgress::Print(const std::string& line) {
  if (barShown_) out_ << kClearLine;
  out_ << line << std::endl;
  if (terminal_) DrawBar();
}

void CConsoleProgress::DrawBar() {
  const int percent = Snapshot().percent;
  const int clamped = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  const int filled = clamped * kBarWidth / 100;
  out_ << "\r[" << std::string(static_cast<size_t>(filled), '#')
       << std::string(static_cast<size_t>(kBarWidth - filled), '.') << "] ";
  out_.width(3);
  out_ << clamped << "% " << ProgressTail(Snapshot()) << kClearRest << std::flush;
  barShown_ = true;
}

}  // namespace Drovik::Cli
