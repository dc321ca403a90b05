// drovik-update's command line, and the environment variables that stand in
// for parts of it.
#pragma once

#include <string>
#include <vector>

#include "midi/settings_file.h"

namespace Drovik::Cli {

enum class Action { kUpdate, kList, kFind, kHelp, kVersion };

// How an update is shown: texts and progress lines (a bar on a terminal),
// only errors and the final line, or one JSON object a line.
enum class OutputStyle { kNormal, kQuiet, kJson };

struct CUpdateOptions {
  Action action = Action::kUpdate;
  std::string in;  // empty: the window's saved choice
  std::string out;
  bool simulate = false;      // the built-in simulated drum, whose name in and out are then set
  std::string trace;          // file for the wire trace; empty for none
  double timeScale = 1;       // every time constant divided by this; for tests
  bool allowStandIn = false;  // a yes to writing a stand-in image to a drum
  OutputStyle output = OutputStyle::kNormal;
  bool yes = false;    // write the drum's flash without asking first
  bool force = false;  // update a drum that already runs the image's version and build
  // What the environment said that made no sense and was left out, each
  // without the program's name; only where it cannot harm (help, version,
  // list) is it a warning rather than an error.
  std::vector<std::string> warnings;
};

extern const char kUsage[];

using Efra::MIDI::Environment;
using Efra::MIDI::ProcessEnvironment;

// False, with the reason in error, when the arguments or the environment do
// not make sense. --help, -h and --version are never refused: given anywhere,
// whatever else the line holds, the first of them is the action.
bool ParseUpdateOptions(const std::vector<std::string>& args, const Environment& environment,
                        CUpdateOptions& options, std::string& error);

}  // namespace Drovik::Cli
