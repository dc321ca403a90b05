// The updater's output: the window's texts one per line, and the progress.
#include "cli/console_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Drovik::Cli {
namespace {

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
                "]   0%"
                "\r[" +
                half +
                "]  50%"
                "\r\033[KSending update...\n"
                "\r[" +
                half +
                "]  50%"
                "\r[" +
                std::string(40, '#') +
                "] 100%"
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

}  // namespace
}  // namespace Drovik::Cli
