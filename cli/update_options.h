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
};

extern const char kUsage[];

using Efra::MIDI::Environment;
using Efra::MIDI::ProcessEnvironment;

// False, with the reason in error, when the arguments or the environment do
// not make sense; the caller then shows the usage.
bool ParseUpdateOptions(const std::vector<std::string>& args, const Environment& environment,
                        CUpdateOptions& options, std::string& error);

}  // namespace Drovik::Cli
