// drovik-update's answer to a command line it cannot run: one line on what
// was wrong and where to read more, exit status 2; and the help and version,
// which answer whatever else the line holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/updater_process.h"

namespace Drovik::Test {
namespace {

const char kTryHelp[] = "Try 'drovik-update --help'.";
const char kBadScale[] = "DROVIK_TIME_SCALE must be a positive number, not \"abc\"";

std::string Refused(const std::string& what) {
  return "drovik-update: " + what;
}
std::string Warned(const std::string& what) {
  return "drovik-update: warning: " + what + "; ignored";
}

TEST(DrovikUpdateUsage, SaysWhatWasWrongInOneLineOrAnswersTheHelp) {
  const std::string help = "Usage: drovik-update ";
  const std::string version = "drovik-update " DROVIK_VERSION "\n";
  const std::string list =
      "MIDI inputs:\n  Vantor Drovik Simulator\nMIDI outputs:\n  Vantor Drovik Simulator\n";
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> environment;
    int status;
    std::string output;      // the start of standard output
    std::string firstError;  // standard error's first line; empty for none
  } cases[] = {
      {{"--simluate"}, {}, 2, "", Refused("unknown option: --simluate")},
      {{"--in"}, {}, 2, "", Refused("--in needs a value")},
      {{"stray-argument"}, {}, 2, "", Refused("unexpected argument: stray-argument")},
      {{"--list", "--find"}, {}, 2, "", Refused("--list and --find cannot go together")},
      {{"--list", "--in", "X"}, {}, 2, "", Refused("--list and --in cannot go together")},
      {{"--find", "--json"}, {}, 2, "", Refused("--find and --json cannot go together")},
      {{"--list", "--json"}, {}, 2, "", Refused("--list and --json cannot go together")},
      {{"--quiet", "--json"}, {}, 2, "", Refused("--quiet and --json cannot go together")},
      {{"--simulate", "--in", "X"}, {}, 2, "", Refused("--simulate and --in cannot go together")},
      {{"--yes", "--find"}, {}, 2, "", Refused("--yes and --find cannot go together")},
      {{"--help", "--simulate", "--in", "X"}, {}, 0, help, ""},
      {{"--bogus", "-h"}, {}, 0, help, ""},
      {{"--version", "--bogus"}, {}, 0, version, ""},
      {{"--in", "--version"}, {}, 0, version, ""},
      {{"--help"}, {"DROVIK_TIME_SCALE=abc"}, 0, help, Warned(kBadScale)},
      {{"--version"},
       {"DROVIK_ALLOW_STAND_IN=yes"},
       0,
       version,
       Warned("DROVIK_ALLOW_STAND_IN must be 1 or 0, not \"yes\"")},
      // The list goes on at the real times, and says nothing of a scale.
      {{"--list"}, {"DROVIK_TIME_SCALE=abc", "DROVIK_MIDI_API=sim"}, 0, list, Warned(kBadScale)},
      // A scale it did not mean would cut a real drum's time-outs short.
      {{}, {"DROVIK_TIME_SCALE=abc"}, 2, "", Refused(kBadScale)},
      {{"--find", "--simulate"}, {"DROVIK_TIME_SCALE=abc"}, 2, "", Refused(kBadScale)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.environment) + " " + testing::PrintToString(c.args));
    CUpdaterProcess update(c.args, c.environment);
    ASSERT_TRUE(update.Started());
    EXPECT_EQ(update.Wait(60), c.status);
    const std::string output = update.Output();
    EXPECT_EQ(output.substr(0, c.output.size()), c.output) << output;
    if (c.output.empty()) {
      EXPECT_EQ(output, "");
    }
    // The whole of standard error: no usage below a refusal, nothing more
    // after a warning.
    std::string errors = c.firstError.empty() ? "" : c.firstError + "\n";
    if (c.status == 2) errors += std::string(kTryHelp) + "\n";
    EXPECT_EQ(update.Errors(), errors);
  }
}

}  // namespace
}  // namespace Drovik::Test
