// drovik-update as a person at a terminal meets it: before it writes, it
// says what the drum runs and gets, and asks; the answer decides. Off a
// terminal, or told yes beforehand, it goes on without asking. The
// in-process simulated drum runs v1.20 (build 101).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/recorded_terminal.h"
#include "tests/cli/updater_process.h"
#include "tests/support/pty_process.h"

namespace Drovik::Test {
namespace {

// Wide enough for the summary of an update on a row of its own.
constexpr int kColumns = 160;

const char kPrompt[] = "Update? [y/N] ";
const char kAbout[] = "The drum runs v1.20 (build 101); it gets v1.24 (build 134).";
const char kUpdated[] = "Updated the drum from v1.20 (build 101) to v1.24 (build 134)";
const char kDeclined[] = "Not updated: the drum still runs v1.20 (build 101).";
// The first text of a run that writes.
const char kRebooting[] = "Rebooting to update mode...";

const std::vector<std::string> kToTheSimulator = {"--in", "Vantor Drovik Simulator", "--out",
                                                  "Vantor Drovik Simulator"};
const std::vector<std::string> kEnvironment = {"DROVIK_MIDI_API=sim", "DROVIK_TIME_SCALE=20"};

// drovik-update with these arguments on a terminal of its own. As for
// CUpdaterProcess, env leaves out the variables that would choose ports,
// timing or a yes behind the test's back, and becomes drovik-update, so that
// the pid the terminal's process holds is its own.
std::unique_ptr<CPtyProcess> OnATerminal(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"-u", "DROVIK_MIDI_API",      "-u", "DROVIK_MIDI_IN",
                                   "-u", "DROVIK_MIDI_OUT",      "-u", "DROVIK_TIME_SCALE",
                                   "-u", "DROVIK_ALLOW_STAND_IN"};
  args.insert(args.end(), kEnvironment.begin(), kEnvironment.end());
  args.push_back(DROVIK_UPDATE_PATH);
  args.insert(args.end(), kToTheSimulator.begin(), kToTheSimulator.end());
  args.insert(args.end(), extra.begin(), extra.end());
  return std::make_unique<CPtyProcess>("/usr/bin/env", args, kColumns);
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The rows the terminal shows once the program has written it all.
std::vector<std::string> Screen(const std::string& output) {
  CRecordedTerminal terminal(kColumns);
  terminal.Write(output);
  return terminal.Rows();
}

// The question waits for its answer on a line of its own below what it is
// about, then the answer decides; a no is no failure, and nothing of the
// update is begun.
TEST(DrovikUpdateQuestion, AsksOnATerminalAndDoesAsAnswered) {
  const struct {
    const char* what;
    std::string typed;  // Enter sends a carriage return, as on a keyboard
    std::string row;    // the question's row once answered, with the echo
    int status;
    const char* summary;
  } cases[] = {
      {"n", "n\r", "Update? [y/N] n", 1, kDeclined},
      {"Ctrl-D, the end of input", "\x04", "Update? [y/N]", 1, kDeclined},
      {"y", "y\r", "Update? [y/N] y", 0, kUpdated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<CPtyProcess> update = OnATerminal({});
    ASSERT_TRUE(update->Started());
    ASSERT_TRUE(update->WaitForOutput(kPrompt, 60)) << update->Output();
    // Unanswered, it neither ends nor begins to write.
    EXPECT_EQ(update->Wait(2), -1) << update->Output();
    EXPECT_FALSE(Holds(update->Output(), kRebooting)) << update->Output();

    update->Type(c.typed);
    ASSERT_EQ(update->Wait(60), c.status) << update->Output();
    const std::string& output = update->Output();
    const std::vector<std::string> rows = Screen(output);
    const auto asked = std::find(rows.begin(), rows.end(), c.row);
    ASSERT_NE(asked, rows.end()) << output;
    ASSERT_NE(asked, rows.begin());
    EXPECT_EQ(*(asked - 1), kAbout) << output;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), c.row), 1) << "asked once\n" << output;
    EXPECT_EQ(rows.back().rfind(c.summary, 0), 0u) << output;
    EXPECT_EQ(Holds(output, kRebooting), c.status == 0) << output;
    // The program's failures go to the error stream, the same terminal here.
    EXPECT_FALSE(Holds(output, "drovik-update: not updated")) << output;
  }
}

// A script's run, whose input and output are no terminal, and a terminal's
// run told yes beforehand, update at once.
TEST(DrovikUpdateQuestion, GoesOnWithoutAskingOffATerminalOrWithYes) {
  {
    SCOPED_TRACE("input from /dev/null, output to a file");
    CUpdaterProcess update(kToTheSimulator, kEnvironment);
    ASSERT_TRUE(update.Started());
    ASSERT_EQ(update.Wait(60), 0) << update.Output() << update.Errors();
    EXPECT_TRUE(Holds(update.Output(), kUpdated)) << update.Output();
    EXPECT_FALSE(Holds(update.Output() + update.Errors(), "Update?")) << update.Output();
  }
  {
    SCOPED_TRACE("--yes on a terminal");
    const std::unique_ptr<CPtyProcess> update = OnATerminal({"--yes"});
    ASSERT_TRUE(update->Started());
    ASSERT_EQ(update->Wait(60), 0) << update->Output();
    EXPECT_TRUE(Holds(update->Output(), kUpdated)) << update->Output();
    EXPECT_FALSE(Holds(update->Output(), "Update?")) << update->Output();
    EXPECT_FALSE(Holds(update->Output(), kAbout)) << update->Output();
  }
}

}  // namespace
}  // namespace Drovik::Test
