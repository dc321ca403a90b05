// The updater's output: the window's texts one per line, and the progress.
#include "cli/console_progress.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/cli/fed_clock.h"

namespace Drovik::Cli {
namespace {

using Test::CFedClock;

TEST(ConsoleProgress, PrintsTextsAndChangedProgressAsLinesOffATerminal) {
  std::ostringstream out;
  CConsoleProgress progress(out, false);
  progress.SetVersionText("v1.24");
  progress.SetStatus("Your current OS is v1.20.");
  progress.ShowMessage("Freeing space...");
  for (int percent : {0, 0, 5, 11, 11, 11, 99, 100, 100}) progress.SetProgress(percent);
  progress.ShowMessage("Update completed successfully.");
  progress.Finish();
  EXPECT_EQ(out.str(),
            "OS to install: v1.24\n"
            "Your current OS is v1.20.\n"
            "Freeing space...\n"
            "progress 0%\n"
            "progress 5%\n"
            "progress 11%\n"
            "progress 99%\n"
            "progress 100%\n"
            "Update completed successfully.\n");
}

// The bar shows from the first text on, with the phase after the percentage,
// and clears what a longer line before it left.
TEST(ConsoleProgress, RedrawsABarOnATerminalAndKeepsTextsAboveIt) {
  std::ostringstream out;
  CConsoleProgress progress(out, true);
  progress.ShowMessage("Freeing space...");
  progress.SetProgress(0);
  progress.SetProgress(50);
  progress.ShowMessage("Sending update...");
  progress.SetProgress(100);
  progress.Finish();
  const std::string empty(40, '.'), half = std::string(20, '#') + std::string(20, '.');
  EXPECT_EQ(out.str(),
            "Freeing space...\n"
            "\r[" +
                empty +
                "]   0% erasing\033[K"
                "\r[" +
                empty +
                "]   0% erasing\033[K"
                "\r[" +
                half +
                "]  50% erasing\033[K"
                "\r\033[KSending update...\n"
                "\r[" +
                half +
                "]  50% sending\033[K"
                "\r[" +
                std::string(40, '#') +
                "] 100% sending\033[K"
                "\n");
}

TEST(ConsoleProgress, PutsTheVersionNoteInBracketsAfterTheVersion) {
  std::ostringstream out;
  CConsoleProgress progress(out, false);
  progress.SetVersionNote("stand-in image for testing, not the drum maker's OS");
  progress.SetVersionText("v1.24");
  progress.SetStatus("Your current OS is v1.20.");
  EXPECT_EQ(out.str(),
            "OS to install: v1.24 (stand-in image for testing, not the drum maker's OS)\n"
            "Your current OS is v1.20.\n");
}

TEST(ConsoleProgress, RemembersTheLastTextAndTheLastError) {
  std::ostringstream out;
  CConsoleProgress progress(out, false);
  EXPECT_EQ(progress.LastError(), "");
  progress.ShowMessage("Sending update...");
  EXPECT_EQ(progress.LastText(), "Sending update...");
  EXPECT_EQ(progress.LastError(), "");
  progress.ShowMessage("ERROR: Timeout: No reply from drum. Please try again.");
  progress.SetStatus("Connected, but unable to get OS version and build.");
  progress.SetVersionText("v1.24");
  EXPECT_EQ(progress.LastText(), "Connected, but unable to get OS version and build.");
  EXPECT_EQ(progress.LastError(), "ERROR: Timeout: No reply from drum. Please try again.");
}

// The image here is 100,000 bytes sent without erasing: a percent is 1,000
// bytes. Sending starts at 10 s.
TEST(ConsoleProgress, ShowsTheRateAndOnceFivePercentAreSentTheTimeLeft) {
  std::ostringstream out;
  CFedClock fed;
  CConsoleProgress progress(out, true);
  progress.SetClock(fed.Reader());
  progress.SetPlan(CSendPlan({{false, 100000}}));
  fed.Set(10);
  progress.ShowMessage("Sending update...");
  out.str("");
  fed.Set(12);
  progress.SetProgress(4);
  fed.Set(12.5);
  progress.SetProgress(5);
  fed.Set(60);
  progress.ShowMessage("Restarting...");
  progress.Finish();
  const std::string four = std::string(1, '#') + std::string(39, '.');
  const std::string five = std::string(2, '#') + std::string(38, '.');
  EXPECT_EQ(out.str(), "\r[" + four +
                           "]   4% sending, 2.0 kB/s\033[K"
                           "\r[" +
                           five +
                           "]   5% sending, 2.0 kB/s, 0:48 left\033[K"
                           "\r\033[KRestarting...\n"
                           "\r[" +
                           five + "]   5% restarting\033[K\n");
}

void ShowAWholeUpdate(CConsoleProgress& progress, const std::string& error) {
  progress.SetVersionText("v1.24");
  progress.SetStatus("Your current OS is v1.20.");
  progress.ShowMessage("Freeing space...");
  for (int percent : {0, 5, 11, 99, 100}) progress.SetProgress(percent);
  if (!error.empty()) {
    progress.ShowMessage(error);
    return;
  }
  progress.ShowMessage("Restarting...");
  progress.ShowMessage("Update completed successfully.");
  progress.SetProgress(100);
}

TEST(ConsoleProgress, QuietShowsOnlyTheFinalLineOfAnUpdateThatWorked) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "not a terminal");
    std::ostringstream out;
    CConsoleProgress progress(out, terminal, true);
    ShowAWholeUpdate(progress, "");
    progress.Result(0, "");
    EXPECT_EQ(out.str(), "Update completed successfully.\n");
  }
}

TEST(ConsoleProgress, QuietShowsTheErrorsOfAnUpdateThatFailed) {
  std::ostringstream out;
  CConsoleProgress progress(out, true, true);
  ShowAWholeUpdate(progress, "ERROR: Timeout: No reply from drum. Please try again.");
  progress.Say("Found the drum: in A, out B");
  progress.Result(1, "ERROR: Timeout: No reply from drum. Please try again.");
  EXPECT_EQ(out.str(), "ERROR: Timeout: No reply from drum. Please try again.\n");
  EXPECT_EQ(progress.LastError(), "ERROR: Timeout: No reply from drum. Please try again.");
}

// The warning at a first Ctrl-C goes above the bar, and shows even when
// quiet; a run stopped then ends the bar's line.
TEST(ConsoleProgress, ShowsAWarningAboveTheBarAndEndsTheBarWhenInterrupted) {
  const std::string half = std::string(20, '#') + std::string(20, '.');
  const std::string bar = "\r[" + half + "]  50% sending\033[K";
  const struct {
    bool terminal;
    bool quiet;
    std::string output;
  } cases[] = {
      {true, false,
       "Sending update...\n\r[" + std::string(40, '.') + "]   0% sending\033[K" + bar +
           "\r\033[KStop?\n" + bar + "\n"},
      {false, false, "Sending update...\nprogress 50%\nStop?\n"},
      {true, true, "Stop?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terminal ? "terminal" : "not a terminal") +
                 (c.quiet ? ", quiet" : ""));
    std::ostringstream out;
    CConsoleProgress progress(out, c.terminal, c.quiet);
    progress.ShowMessage("Sending update...");
    progress.SetProgress(50);
    progress.Warn("Stop?");
    progress.Interrupted(130, "drovik-update: stopped by SIGINT mid-write");
    EXPECT_EQ(out.str(), c.output);
  }
}

}  // namespace
}  // namespace Drovik::Cli
