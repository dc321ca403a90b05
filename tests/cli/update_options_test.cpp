// drovik-update's command line and environment.
#include "cli/update_options.h"

#include <gtest/gtest.h>

#include <map>

namespace Drovik::Cli {
namespace {

using Env = std::map<std::string, std::string>;

// Turns a map into an Environment that gives nullptr for an unset name. The lambda keeps a
// reference, so the map must outlive every call; each test passes a case's map or a local that
// does.
Environment From(const Env& variables) {
  return [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

// One accepted command line with its environment, and every field ParseUpdateOptions must set from
// them.
struct GoodCase {
  std::vector<std::string> args;
  Env env;
  Action action;
  std::string in;
  std::string out;
  bool simulate;
  std::string trace;
  double timeScale;
  bool allowStandIn;
};

// Each port falls back to its variable on its own, so --in beats DROVIK_MIDI_IN while
// DROVIK_MIDI_OUT still fills the output. --simulate sets both ports to the simulator's name over
// any variable. The time scale defaults to 1. DROVIK_ALLOW_STAND_IN is on only for "1", an empty
// value acts as "0", and the flag wins over "0". --help beats --list.
const GoodCase kGoodCases[] = {
    {{}, {}, Action::kUpdate, "", "", false, "", 1, false},
    {{"--in", "Drum In", "--out", "Drum Out"},
     {},
     Action::kUpdate,
     "Drum In",
     "Drum Out",
     false,
     "",
     1,
     false},
    {{"--in=Drum In", "--out=Drum Out"},
     {},
     Action::kUpdate,
     "Drum In",
     "Drum Out",
     false,
     "",
     1,
     false},
    {{},
     {{"DROVIK_MIDI_IN", "Env In"}, {"DROVIK_MIDI_OUT", "Env Out"}},
     Action::kUpdate,
     "Env In",
     "Env Out",
     false,
     "",
     1,
     false},
    {{"--in", "Drum In"},
     {{"DROVIK_MIDI_IN", "Env In"}, {"DROVIK_MIDI_OUT", "Env Out"}},
     Action::kUpdate,
     "Drum In",
     "Env Out",
     false,
     "",
     1,
     false},
    {{"--simulate"},
     {{"DROVIK_MIDI_IN", "Env In"}},
     Action::kUpdate,
     "Vantor Drovik Simulator",
     "Vantor Drovik Simulator",
     true,
     "",
     1,
     false},
    {{"--simulate", "--trace", "wire.txt"},
     {},
     Action::kUpdate,
     "Vantor Drovik Simulator",
     "Vantor Drovik Simulator",
     true,
     "wire.txt",
     1,
     false},
    {{"--trace=wire.txt"},
     {{"DROVIK_TIME_SCALE", "100"}},
     Action::kUpdate,
     "",
     "",
     false,
     "wire.txt",
     100,
     false},
    {{}, {{"DROVIK_TIME_SCALE", "0.5"}}, Action::kUpdate, "", "", false, "", 0.5, false},
    {{"--list"}, {}, Action::kList, "", "", false, "", 1, false},
    {{"--list", "--simulate"},
     {},
     Action::kList,
     "Vantor Drovik Simulator",
     "Vantor Drovik Simulator",
     true,
     "",
     1,
     false},
    {{"--find"}, {}, Action::kFind, "", "", false, "", 1, false},
    {{"--version"}, {}, Action::kVersion, "", "", false, "", 1, false},
    {{"--list", "--help"}, {}, Action::kHelp, "", "", false, "", 1, false},
    {{"-h"}, {}, Action::kHelp, "", "", false, "", 1, false},
    {{"--in", "Drum", "--out", "Drum", "--allow-stand-in"},
     {},
     Action::kUpdate,
     "Drum",
     "Drum",
     false,
     "",
     1,
     true},
    {{}, {{"DROVIK_ALLOW_STAND_IN", "1"}}, Action::kUpdate, "", "", false, "", 1, true},
    {{}, {{"DROVIK_ALLOW_STAND_IN", "0"}}, Action::kUpdate, "", "", false, "", 1, false},
    {{}, {{"DROVIK_ALLOW_STAND_IN", ""}}, Action::kUpdate, "", "", false, "", 1, false},
    {{"--allow-stand-in"},
     {{"DROVIK_ALLOW_STAND_IN", "0"}},
     Action::kUpdate,
     "",
     "",
     false,
     "",
     1,
     true},
    {{"--simulate", "--allow-stand-in"},
     {},
     Action::kUpdate,
     "Vantor Drovik Simulator",
     "Vantor Drovik Simulator",
     true,
     "",
     1,
     true},
};

TEST(UpdateOptions, ParsesWhatTheCommandLineAndEnvironmentSay) {
  for (const GoodCase& c : kGoodCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CUpdateOptions options;
    std::string error;
    // ASSERT_TRUE ends the test at the first refused case, since the checks after it would read
    // options that were never set.
    ASSERT_TRUE(ParseUpdateOptions(c.args, From(c.env), options, error)) << error;
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.in, c.in);
    EXPECT_EQ(options.out, c.out);
    EXPECT_EQ(options.simulate, c.simulate);
    EXPECT_EQ(options.trace, c.trace);
    EXPECT_EQ(options.timeScale, c.timeScale);
    EXPECT_EQ(options.allowStandIn, c.allowStandIn);
  }
}

struct BadCase {
  std::vector<std::string> args;
  Env env;
  std::string error;
};

const BadCase kBadCases[] = {
    {{"--bogus"}, {}, "unknown option: --bogus"},
    {{"--input", "Drum In"}, {}, "unknown option: --input"},
    {{"Drum In"}, {}, "unexpected argument: Drum In"},
    {{"--in"}, {}, "--in needs a value"},
    {{"--out", "Drum Out", "--in="}, {}, "--in needs a value"},
    {{"--out", ""}, {}, "--out needs a value"},
    {{"--trace"}, {}, "--trace needs a value"},
    {{"--yes=1"}, {}, "unknown option: --yes=1"},
    {{}, {{"DROVIK_TIME_SCALE", "0"}}, "DROVIK_TIME_SCALE must be a positive number, not \"0\""},
    {{}, {{"DROVIK_TIME_SCALE", "-4"}}, "DROVIK_TIME_SCALE must be a positive number, not \"-4\""},
    {{},
     {{"DROVIK_TIME_SCALE", "fast"}},
     "DROVIK_TIME_SCALE must be a positive number, not \"fast\""},
    {{}, {{"DROVIK_TIME_SCALE", ""}}, "DROVIK_TIME_SCALE must be a positive number, not \"\""},
    {{}, {{"DROVIK_ALLOW_STAND_IN", "yes"}}, "DROVIK_ALLOW_STAND_IN must be 1 or 0, not \"yes\""},
    {{"--allow-stand-in"},
     {{"DROVIK_ALLOW_STAND_IN", "2"}},
     "DROVIK_ALLOW_STAND_IN must be 1 or 0, not \"2\""},
    {{"--allow-stand-in=1"}, {}, "unknown option: --allow-stand-in=1"},
    {{"--json=1"}, {}, "unknown option: --json=1"},
    // The time scale and the yes count for a search as for an update.
    {{"--find"},
     {{"DROVIK_TIME_SCALE", "abc"}},
     "DROVIK_TIME_SCALE must be a positive number, not \"abc\""},
    {{"--find"},
     {{"DROVIK_ALLOW_STAND_IN", "yes"}},
     "DROVIK_ALLOW_STAND_IN must be 1 or 0, not \"yes\""},
};

TEST(UpdateOptions, RefusesWhatMakesNoSenseAndSaysWhy) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CUpdateOptions options;
    std::string error;
    EXPECT_FALSE(ParseUpdateOptions(c.args, From(c.env), options, error));
    EXPECT_EQ(error, c.error);
  }
}

// --quiet and --json choose only the output, not the action, and a repeated --quiet is accepted.
TEST(UpdateOptions, ChoosesHowTheUpdateIsShown) {
  const struct {
    std::vector<std::string> args;
    OutputStyle output;
    Action action;
  } cases[] = {
      {{}, OutputStyle::kNormal, Action::kUpdate},
      {{"--quiet"}, OutputStyle::kQuiet, Action::kUpdate},
      {{"--json"}, OutputStyle::kJson, Action::kUpdate},
      {{"--simulate", "--json", "--trace", "wire.txt"}, OutputStyle::kJson, Action::kUpdate},
      {{"--in", "Drum", "--out", "Drum", "--quiet"}, OutputStyle::kQuiet, Action::kUpdate},
      {{"--quiet", "--quiet"}, OutputStyle::kQuiet, Action::kUpdate},
  };
  const Env none;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CUpdateOptions options;
    std::string error;
    ASSERT_TRUE(ParseUpdateOptions(c.args, From(none), options, error)) << error;
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.action, c.action);
  }
}

// One line naming both, in the order typed; the first clash on the line is
// the one told.
TEST(UpdateOptions, RefusesOptionsThatCannotGoTogether) {
  // The two options are named in the order typed, and the first clash found is told: in "--quiet
  // --list --json" that is --quiet with --list, though --quiet clashes with --json too. --simulate
  // goes with --list but not with --in or --out.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--list", "--find"}, "--list and --find cannot go together"},
      {{"--find", "--simulate", "--list"}, "--find and --list cannot go together"},
      {{"--list", "--in", "X"}, "--list and --in cannot go together"},
      {{"--out=X", "--list"}, "--out and --list cannot go together"},
      {{"--find", "--json"}, "--find and --json cannot go together"},
      {{"--list", "--json"}, "--list and --json cannot go together"},
      {{"--list", "--quiet"}, "--list and --quiet cannot go together"},
      {{"--find", "--trace", "wire.txt"}, "--find and --trace cannot go together"},
      {{"--allow-stand-in", "--find"}, "--allow-stand-in and --find cannot go together"},
      {{"--list", "--yes"}, "--list and --yes cannot go together"},
      {{"--force", "--simulate", "--find"}, "--force and --find cannot go together"},
      {{"--simulate", "--in", "X"}, "--simulate and --in cannot go together"},
      {{"--in", "X", "--out", "Y", "--simulate"}, "--in and --simulate cannot go together"},
      {{"--quiet", "--json"}, "--quiet and --json cannot go together"},
      {{"--json", "--simulate", "--quiet"}, "--json and --quiet cannot go together"},
      {{"--quiet", "--list", "--json"}, "--quiet and --list cannot go together"},
  };
  const Env none;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CUpdateOptions options;
    std::string error;
    EXPECT_FALSE(ParseUpdateOptions(c.args, From(none), options, error));
    EXPECT_EQ(error, c.error);
  }
}

// --yes and --force are independent, and each may be repeated.
TEST(UpdateOptions, TakesTheYesAndTheForceOfAnUpdate) {
  const struct {
    std::vector<std::string> args;
    bool yes;
    bool force;
  } cases[] = {
      {{}, false, false},
      {{"--yes"}, true, false},
      {{"--force"}, false, true},
      {{"--simulate", "--force", "--yes", "--json"}, true, true},
      {{"--yes", "--in", "Drum", "--yes", "--out", "Drum"}, true, false},
  };
  const Env none;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CUpdateOptions options;
    std::string error;
    ASSERT_TRUE(ParseUpdateOptions(c.args, From(none), options, error)) << error;
    EXPECT_EQ(options.action, Action::kUpdate);
    EXPECT_EQ(options.yes, c.yes);
    EXPECT_EQ(options.force, c.force);
  }
}

// --help and --version override everything else, even an unknown option, a stray argument or a
// missing value. Between the two, the one typed first wins. "--in --help" counts as help, so the
// spaced form never takes an option as its value.
TEST(UpdateOptions, HelpAndVersionWinOverAnythingElseOnTheLine) {
  const struct {
    std::vector<std::string> args;
    Action action;
  } cases[] = {
      {{"--help", "--simulate", "--in", "X"}, Action::kHelp},
      {{"--list", "--help"}, Action::kHelp},
      {{"--version", "--bogus"}, Action::kVersion},
      {{"--bogus", "-h"}, Action::kHelp},
      {{"stray", "--version"}, Action::kVersion},
      {{"--in", "--help"}, Action::kHelp},
      {{"--list", "--find", "--json", "--quiet", "--version"}, Action::kVersion},
      {{"--help", "--version"}, Action::kHelp},
      {{"--version", "-h"}, Action::kVersion},
  };
  const Env none;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CUpdateOptions options;
    std::string error;
    ASSERT_TRUE(ParseUpdateOptions(c.args, From(none), options, error)) << error;
    EXPECT_EQ(options.action, c.action);
    EXPECT_TRUE(options.warnings.empty());
  }
  // The option as the value of another is that value, not a question.
  CUpdateOptions options;
  std::string error;
  // With an equals sign, the text after it is the value, however it looks.
  ASSERT_TRUE(ParseUpdateOptions({"--in=--help", "--out=-h"}, From(none), options, error));
  EXPECT_EQ(options.action, Action::kUpdate);
  EXPECT_EQ(options.in, "--help");
  EXPECT_EQ(options.out, "-h");
}

// Help, version and the list cannot harm a drum: a variable that makes no
// sense is left out with a warning, and the real times stay.
TEST(UpdateOptions, AVariableThatMakesNoSenseIsAWarningWhereItCannotHarm) {
  const std::string badScale = "DROVIK_TIME_SCALE must be a positive number, not \"abc\"; ignored";
  const std::string badYes = "DROVIK_ALLOW_STAND_IN must be 1 or 0, not \"yes\"; ignored";
  const struct {
    std::vector<std::string> args;
    Env env;
    Action action;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"--help"}, {{"DROVIK_TIME_SCALE", "abc"}}, Action::kHelp, {badScale}},
      {{"--version", "--bogus"}, {{"DROVIK_TIME_SCALE", "abc"}}, Action::kVersion, {badScale}},
      {{"--list"}, {{"DROVIK_TIME_SCALE", "abc"}}, Action::kList, {badScale}},
      {{"--list", "--simulate"}, {{"DROVIK_ALLOW_STAND_IN", "yes"}}, Action::kList, {badYes}},
      {{"-h"},
       {{"DROVIK_TIME_SCALE", "abc"}, {"DROVIK_ALLOW_STAND_IN", "yes"}},
       Action::kHelp,
       {badScale, badYes}},
      {{"--list"}, {{"DROVIK_TIME_SCALE", "4"}}, Action::kList, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CUpdateOptions options;
    std::string error;
    ASSERT_TRUE(ParseUpdateOptions(c.args, From(c.env), options, error)) << error;
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.warnings, c.warnings);
    // The scale is 4 only in the one case whose variable was valid; every case with a warning
    // falls back to 1.
    EXPECT_EQ(options.timeScale, c.warnings.empty() ? 4 : 1);
    EXPECT_FALSE(options.allowStandIn);
  }
}

TEST(UpdateOptions, UsageNamesEveryOptionAndTheTestOnlyTimeScale) {
  // Each entry is searched as a substring, so the spaces around --quiet and --json and the line
  // break after "2 wrong" are part of the check.
  const std::string usage = kUsage;
  for (const char* option : {"--in NAME",
                             "--out NAME",
                             "--simulate",
                             "--trace FILE",
                             "--list",
                             "--find",
                             "--help",
                             "--version",
                             "DROVIK_MIDI_IN",
                             "DROVIK_MIDI_OUT",
                             "--allow-stand-in",
                             "DROVIK_ALLOW_STAND_IN",
                             "[--quiet | --json]",
                             "  --quiet ",
                             "  --json ",
                             "[--yes]",
                             "[--force]",
                             "  --yes ",
                             "  --force ",
                             "'Update? [y/N]'",
                             "2 wrong\nusage or unknown port",
                             "summary line",
                             "\"from_version\""}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // It fits a terminal of 80 columns without wrapping.
  size_t start = 0;
  // end - start is a line's length without its line end, so each line may hold at most 79
  // characters.
  for (size_t end = usage.find('\n'); end != std::string::npos;
       start = end + 1, end = usage.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
  // After the loop, start is one past the last line end; it equals the size only if the text ends
  // with one.
  EXPECT_EQ(start, usage.size()) << "ends with a line end";
  // The time scale's description must break at exactly this word, with its second line indented to
  // the description column.
  EXPECT_NE(usage.find("DROVIK_TIME_SCALE  divides every time-out and pause by this factor; for\n"
                       "                     tests only"),
            std::string::npos);
}

}  // namespace
}  // namespace Drovik::Cli
