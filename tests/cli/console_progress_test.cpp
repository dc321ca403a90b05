// The updater's output on a console: the window's texts one per line, the
// bar on a terminal at its width, a log's lines with their times, and the
// summary every run ends with.
#include "cli/console_progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "cli/bar_line.h"
#include "tests/cli/facts_feed.h"
#include "tests/cli/fed_clock.h"
#include "tests/cli/recorded_terminal.h"

namespace Drovik::Cli {
namespace {

using Test::CFactsFeed;
using Test::CFedClock;
using Test::CRecordedTerminal;
using Test::ShowAWholeUpdate;

RunOutcome Updated() {
  RunOutcome outcome;
  outcome.end = RunEnd::kUpdated;
  outcome.status = 0;
  return outcome;
}

const char kUpdatedLine[] =
    "Updated the drum from v1.20 (build 96) to v1.24 (build 134) in 70.0 s: 100,000 bytes at "
    "2.0 kB/s, verified.\n";

// Off a terminal every line says when it came: the texts, each phase, every
// tenth of the transfer with its figures, the ports; the summary closes it.
TEST(ConsoleProgress, LogsTextsPhasesAndTenthsWithTheirTimesOffATerminal) {
  std::ostringstream out;
  CFedClock clock;
  CConsoleProgress progress(out, false);
  progress.SetClock(clock.Reader());
  ShowAWholeUpdate(progress, clock);
  progress.End(Updated());
  EXPECT_EQ(out.str(), std::string("[   0.0s] OS to install: v1.24\n"
                                   "[   0.0s] Ports: in Drum In, out Drum Out\n"
                                   "[   0.0s] Your current OS is v1.20.\n"
                                   "[   1.0s] rebooting\n"
                                   "[   1.0s] Rebooting to update mode...\n"
                                   "[   5.0s] Freeing space...\n"
                                   "[   5.0s] erasing\n"
                                   "[   5.0s] erasing 0%\n"
                                   "[  10.0s] Sending update...\n"
                                   "[  10.0s] sending 5%\n"
                                   "[  11.0s] sending 11% 2.0 kB/s\n"
                                   "[  16.0s] sending 20% 2.0 kB/s, 0:44 left\n"
                                   "[  22.0s] sending 31% 2.0 kB/s, 0:38 left\n"
                                   "[  27.0s] sending 40% 2.0 kB/s, 0:33 left\n"
                                   "[  33.0s] sending 51% 2.0 kB/s, 0:27 left\n"
                                   "[  38.0s] sending 60% 2.0 kB/s, 0:22 left\n"
                                   "[  44.0s] sending 71% 2.0 kB/s, 0:16 left\n"
                                   "[  49.0s] sending 80% 2.0 kB/s, 0:11 left\n"
                                   "[  55.0s] sending 91% 2.0 kB/s, 0:05 left\n"
                                   "[  60.0s] sending 100% 2.0 kB/s, 0:00 left\n"
                                   "[  60.0s] Restarting...\n"
                                   "[  60.0s] restarting 100%\n"
                                   "[  62.0s] Waiting for reboot to complete...\n"
                                   "[  62.0s] verifying 100%\n"
                                   "[  70.0s] Update completed successfully.\n"
                                   "[  70.0s] done 100%\n") +
                           kUpdatedLine);
}

// The bar shows from the first text on, with the phase after the percentage,
// and clears what a longer line before it left. A run that failed before its
// ports were open has nothing to sum up: the bar goes without a summary.
TEST(ConsoleProgress, RedrawsABarOnATerminalAndKeepsTextsAboveIt) {
  std::ostringstream out;
  CConsoleProgress progress(out, true, false, [] { return 80; });
  CFactsFeed feed(progress);
  progress.ShowMessage("Freeing space...");
  feed.Phase(UpdatePhase::kErasing);
  progress.SetProgress(50);
  progress.ShowMessage("Sending update...");
  RunOutcome failed;
  failed.error = "ERROR: Timeout: No reply from drum. Please try again.";
  progress.End(failed);
  const std::string empty = "[" + std::string(36, '.') + "]",
                    half = "[" + std::string(18, '#') + std::string(18, '.') + "]";
  EXPECT_EQ(out.str(),
            "Freeing space...\n"
            "\r" +
                empty +
                "      connecting\033[K"
                "\r" +
                empty +
                "      erasing\033[K"
                "\r" +
                half +
                "  50% erasing\033[K"
                "\r\033[KSending update...\n"
                "\r" +
                half +
                "  50% erasing\033[K"
                "\r\033[K");
}

// However narrow or wide the terminal, a whole update leaves its texts and
// one row for the bar, which the summary then takes.
TEST(ConsoleProgress, FitsTheBarToTheTerminalSoThatNothingStaleIsLeft) {
  for (int columns : {30, 60, 120}) {
    SCOPED_TRACE(columns);
    std::ostringstream out;
    CFedClock clock;
    CConsoleProgress progress(out, true, false, [columns] { return columns; });
    progress.SetClock(clock.Reader());
    ShowAWholeUpdate(progress, clock);
    CRecordedTerminal during(columns);
    during.Write(out.str());
    // The last row is the bar as it stood at the end, and the only one.
    const std::vector<std::string> rows = during.Rows();
    ASSERT_FALSE(rows.empty());
    const std::string& bar = rows.back();
    EXPECT_NE(bar.find("100%"), std::string::npos) << bar;
    EXPECT_LE(static_cast<int>(bar.size()), columns - 1);
    EXPECT_EQ(bar.find('[') != std::string::npos, columns >= kBarFromColumns) << bar;
    for (size_t row = 0; row + 1 < rows.size(); ++row) {
      EXPECT_EQ(rows[row].find('%'), std::string::npos) << "a stale bar: " << rows[row];
    }
    progress.End(Updated());
    CRecordedTerminal after(columns);
    after.Write(out.str());
    for (const std::string& row : after.Rows()) {
      EXPECT_EQ(row.find('%'), std::string::npos) << "a stale bar: " << row;
    }
    EXPECT_EQ(after.Rows().size(), rows.size() - 1 + (sizeof kUpdatedLine - 2) / columns + 1);
  }
}

TEST(ConsoleProgress, RedrawsTheBarAtTheNewWidth) {
  std::ostringstream out;
  int columns = 120;
  CConsoleProgress progress(out, true, false, [&columns] { return columns; });
  progress.ShowMessage("Sending update...");
  out.str("");
  columns = 40;
  progress.Redraw();
  EXPECT_EQ(out.str(), "\rconnecting\033[K");
}

TEST(ConsoleProgress, PutsTheVersionNoteInBracketsAfterTheVersion) {
  std::ostringstream out;
  CConsoleProgress progress(out, false);
  progress.SetVersionNote("stand-in image for testing, not the drum maker's OS");
  progress.SetVersionText("v1.24");
  progress.SetStatus("Your current OS is v1.20.");
  EXPECT_EQ(out.str(),
            "[   0.0s] OS to install: v1.24 (stand-in image for testing, not the drum maker's "
            "OS)\n"
            "[   0.0s] Your current OS is v1.20.\n");
}

// A transfer that takes over a minute at the MIDI system's period is said
// as it begins, after the phase: on a terminal above the bar, in a log with
// its time. A short one, a system without a period or quiet says nothing.
TEST(ConsoleProgress, SaysHowLongTheTransferTakesWhenThePeriodMakesItLong) {
  // 5,000 data requests, a begin and an end: 5,002 exchanges.
  const std::string slow = EstimateText(EstimateTransfer(5002, {1024, 48000})) + "\n";
  ASSERT_EQ(slow.find("Sending the OS will take about 3 min 33 s"), 0u) << slow;
  const struct {
    const char* name;
    bool terminal, quiet;
    std::optional<MidiPeriod> period;
    std::string said;  // empty: no estimate anywhere
  } cases[] = {
      {"log, 1024 frames", false, false, MidiPeriod{1024, 48000},
       "[   5.0s] erasing\n[   5.0s] " + slow},
      {"terminal, 1024 frames", true, false, MidiPeriod{1024, 48000},
       "      erasing\033[K\r\033[K" + slow},
      {"log, 256 frames", false, false, MidiPeriod{256, 48000}, ""},
      {"log, no period", false, false, std::nullopt, ""},
      {"quiet, 1024 frames", false, true, MidiPeriod{1024, 48000}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    CFedClock clock;
    CConsoleProgress progress(out, c.terminal, c.quiet, [] { return 80; });
    progress.SetClock(clock.Reader());
    progress.SetPeriodSource([&] { return c.period; });
    ShowAWholeUpdate(progress, clock);
    progress.End(Updated());
    const std::string text = out.str();
    const size_t at = text.find("Sending the OS");
    if (c.said.empty()) {
      EXPECT_EQ(at, std::string::npos) << text;
      continue;
    }
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    EXPECT_EQ(text.find("Sending the OS", at + 1), std::string::npos) << "said twice:\n" << text;
  }
}

// Quiet, an update shows its summary alone, whether it worked or not; the
// reason for a failure goes to the error stream, from the caller.
TEST(ConsoleProgress, QuietShowsOnlyTheSummary) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "not a terminal");
    {
      std::ostringstream out;
      CFedClock clock;
      CConsoleProgress progress(out, terminal, true);
      progress.SetClock(clock.Reader());
      ShowAWholeUpdate(progress, clock);
      progress.End(Updated());
      EXPECT_EQ(out.str(), kUpdatedLine);
    }
    std::ostringstream out;
    CFedClock clock;
    CConsoleProgress progress(out, terminal, true);
    progress.SetClock(clock.Reader());
    ShowAWholeUpdate(progress, clock, "ERROR: Timeout: No reply from drum. Please try again.");
    RunOutcome failed;
    failed.error = "ERROR: Timeout: No reply from drum. Please try again.";
    failed.trace = "/state/update.trace";
    progress.End(failed);
    EXPECT_EQ(out.str(),
              "The update failed (timeout) while sending after 40.0 s: 60,000 of 100,000 bytes "
              "at 2.0 kB/s acknowledged; the drum has no working OS until an update finishes: "
              "run drovik-update again. Trace: /state/update.trace\n");
  }
}

// The warning at a first Ctrl-C goes above the bar, and shows even when
// quiet; a run stopped then ends with its summary in the bar's place.
TEST(ConsoleProgress, ShowsAWarningAboveTheBarAndEndsWithTheStopWhenInterrupted) {
  const std::string half = "[" + std::string(18, '#') + std::string(18, '.') + "]";
  const std::string bar = "\r" + half + "  50% sending\033[K";
  const std::string stopped =
      "Stopped by SIGINT while sending after 0.0 s: 0 of 100,000 bytes acknowledged; the drum has "
      "no working OS until an update finishes: run drovik-update again.\n";
  const struct {
    bool terminal;
    bool quiet;
    std::string output;
  } cases[] = {
      {true, false,
       "Sending update...\n\r[" + std::string(36, '.') + "]      connecting\033[K\r[" +
           std::string(36, '.') + "]      sending\033[K" + bar + "\r\033[KStop?\n" + bar +
           "\r\033[K" + stopped},
      {false, false,
       "[   0.0s] Sending update...\n[   0.0s] sending\n[   0.0s] sending 50%\n[   0.0s] "
       "Stop?\n" +
           stopped},
      {true, true, "Stop?\n" + stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terminal ? "terminal" : "not a terminal") +
                 (c.quiet ? ", quiet" : ""));
    std::ostringstream out;
    CFedClock clock;
    CConsoleProgress progress(out, c.terminal, c.quiet, [] { return 80; });
    progress.SetClock(clock.Reader());
    CFactsFeed feed(progress);
    progress.ShowMessage("Sending update...");
    feed.Phase(UpdatePhase::kSending);
    progress.SetProgress(50);
    progress.Warn("Stop?");
    RunOutcome interrupted;
    interrupted.end = RunEnd::kInterrupted;
    interrupted.status = 130;
    interrupted.signal = "SIGINT";
    progress.End(interrupted);
    EXPECT_EQ(out.str(), c.output);
  }
}

}  // namespace
}  // namespace Drovik::Cli
