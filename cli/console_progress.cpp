#include "cli/console_progress.h"

#include "cli/bar_line.h"
#include "cli/log_line.h"
#include "cli/terminal_width.h"

namespace Drovik::Cli {
namespace {

// Back to the start of the line, and clear it.
constexpr const char* kClearLine = "\r\033[K";
// Clears what a longer line drawn before left beyond the cursor.
constexpr const char* kClearRest = "\033[K";
// The bytes move the bar on every block; a terminal needs no more than this.
constexpr double kRedrawSeconds = 0.1;

}  // namespace

CConsoleProgress::CConsoleProgress(std::ostream& out, bool terminal, bool quiet, Columns columns)
    : out_(out), terminal_(terminal && !quiet), quiet_(quiet), columns_(std::move(columns)) {}

void CConsoleProgress::ShowVersion(const std::string& line, const std::string&) {
  if (!quiet_) Print(line);
}

void CConsoleProgress::ShowText(const std::string& text) {
  if (!quiet_) Print(text);
}

void CConsoleProgress::ShowWarning(const std::string& line) {
  if (quiet_) {
    out_ << line << std::endl;
  } else {
    Print(line);
  }
}

void CConsoleProgress::ShowProgress(bool percent) {
  if (quiet_) return;
  if (terminal_) {
    if (percent || Elapsed() - drawnAt_ >= kRedrawSeconds) DrawBar();
    return;
  }
  // A log line for every tenth of the transfer, the last one too.
  const UpdateSnapshot& now = Snapshot();
  if (!percent || now.percent < 0) return;
  const int tenth = now.percent / 10;
  if (tenth <= loggedTenth_) return;
  loggedTenth_ = tenth;
  if (now.phase == UpdatePhase::kErasing || now.phase == UpdatePhase::kSending) {
    out_ << LogLine(Elapsed(), LogProgress(now)) << std::endl;
  }
}

void CConsoleProgress::ShowPhase() {
  if (quiet_) return;
  if (terminal_) return DrawBar();
  out_ << LogLine(Elapsed(), LogProgress(Snapshot())) << std::endl;
}

// A transfer of a minute or less needs no explaining.
void CConsoleProgress::ShowEstimate(const TransferEstimate& estimate) {
  if (!quiet_ && estimate.Long()) Print(EstimateText(estimate));
}

void CConsoleProgress::ShowPorts(const std::string& in, const std::string& out) {
  if (!quiet_) Print("Ports: in " + in + ", out " + out);
}

void CConsoleProgress::Redraw() {
  if (barShown_) DrawBar();
}

void CConsoleProgress::Finish() {
  if (barShown_) out_ << kClearLine << std::flush;
  barShown_ = false;
}

// The bar's last state is said by the summary: the line is cleared for it.
// A run that failed before it opened the drum's ports has said why on the
// error stream, and has nothing to sum up.
void CConsoleProgress::ShowEnd(const RunOutcome& outcome, const RunSummary& summary) {
  Finish();
  if (outcome.end == RunEnd::kFailed && !PortsOpen()) return;
  out_ << SummaryLine(summary) << std::endl;
}

// On a terminal the bar stays the last line from the first text on, so that
// the phase shows before there is a percentage: a text goes above it.
void CConsoleProgress::Print(const std::string& line) {
  if (!terminal_) {
    out_ << LogLine(Elapsed(), line) << std::endl;
    return;
  }
  if (barShown_) out_ << kClearLine;
  out_ << line << std::endl;
  DrawBar();
}

void CConsoleProgress::DrawBar() {
  const UpdateSnapshot& now = Snapshot();
  BarState state;
  state.phase = PhaseName(now.phase);
  if (now.percent >= 0) state.percent = now.percent;
  state.bytesPerSecond = now.bytesPerSecond;
  state.secondsLeft = now.secondsLeft;
  out_ << "\r" << BarLine(state, Width()) << kClearRest << std::flush;
  barShown_ = true;
  drawnAt_ = Elapsed();
}

int CConsoleProgress::Width() const {
  const int columns = columns_ ? columns_() : 0;
  return columns > 0 ? columns : kDefaultColumns;
}

}  // namespace Drovik::Cli
