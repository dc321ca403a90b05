#include "cli/update_options.h"

#include <cstdlib>

#include "firmware/stand_in_guard.h"
#include "protocol/timing.h"
#include "sim/virtual_drum.h"

namespace Drovik::Cli {

const char kUsage[] =
    "Usage: drovik-update [--in NAME --out NAME | --simulate] [--trace FILE]\n"
    "                     [--allow-stand-in]\n"
    "       drovik-update --list | --find [--simulate]\n"
    "Installs the built-in OS into a Vantor Drovik over MIDI: connects, reads the\n"
    "drum's version, and starts the update at once. Exits with 0 only when the drum\n"
    "runs the new OS.\n"
    "\n"
    "  --in NAME     the MIDI input the drum is connected to\n"
    "  --out NAME    the MIDI output the drum is connected to\n"
    "                (default for both: the ports last chosen in the updater's\n"
    "                window; a port listed again under other numbers is the\n"
    "                same; with none, or the saved ones gone, the drum is\n"
    "                looked for: every output is asked for its version)\n"
    "  --simulate    update the built-in simulated drum instead of a real one\n"
    "  --trace FILE  write every frame sent (>) and received (<) to FILE\n"
    "  --allow-stand-in\n"
    "                a build for testing carries a stand-in OS image, not the\n"
    "                drum maker's: write it to a drum that is not simulated\n"
    "                anyway, replacing the drum's OS with bytes that cannot run\n"
    "  --list        print the MIDI inputs and outputs\n"
    "  --find        look for the drum on every port, print its pair and exit\n"
    "  --help        print this text\n"
    "  --version     print the program's version\n"
    "\n"
    "Environment:\n"
    "  DROVIK_MIDI_API    the MIDI system: alsa, jack or sim (the built-in\n"
    "                     simulated drum); unset, ALSA is used when it can be\n"
    "                     opened, else JACK\n"
    "  DROVIK_MIDI_IN     the MIDI input, when --in is not given\n"
    "  DROVIK_MIDI_OUT    the MIDI output, when --out is not given\n"
    "  DROVIK_TIME_SCALE  divides every time-out and pause by this factor; for\n"
    "                     tests only, a real drum needs the real times\n"
    "  DROVIK_ALLOW_STAND_IN\n"
    "                     1 does what --allow-stand-in does\n"
    "\n"
    "Exit status: 0 updated, 1 failed, 2 wrong usage or unknown port.\n";

namespace {

// "--in NAME" and "--in=NAME"; advances i past a separate value.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& option,
               std::string& value, std::string& error) {
  const std::string& arg = args[i];
  if (arg.size() > option.size() && arg[option.size()] == '=') {
    value = arg.substr(option.size() + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    value.clear();
  }
  if (value.empty()) error = option + " needs a value";
  return !value.empty();
}

bool IsOption(const std::string& arg, const std::string& option) {
  return arg == option || arg.rfind(option + "=", 0) == 0;
}

bool ParseAllowStandIn(const char* text, bool& allow, std::string& error) {
  const std::optional<bool> value = Firmware::ParseAllowStandIn(text);
  if (!value) {
    error = std::string(Firmware::kAllowStandInVariable) + " must be 1 or 0, not \"" + text + "\"";
    return false;
  }
  allow = allow || *value;
  return true;
}

// The environment fills in what the command line left open.
void Default(std::string& name, const Environment& environment, const char* variable) {
  const char* value = environment(variable);
  if (name.empty() && value != nullptr) name = value;
}

}  // namespace

const char* ProcessEnvironment(const char* name) {
  return std::getenv(name);
}

bool ParseUpdateOptions(const std::vector<std::string>& args, const Environment& environment,
                        CUpdateOptions& options, std::string& error) {
  options = CUpdateOptions();
  bool portsGiven = false;
  bool help = false, version = false, list = false, find = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--find") {
      find = true;
    } else if (arg == "--simulate") {
      options.simulate = true;
    } else if (arg == "--allow-stand-in") {
      options.allowStandIn = true;
    } else if (IsOption(arg, "--in")) {
      if (!TakeValue(args, i, "--in", options.in, error)) return false;
      portsGiven = true;
    } else if (IsOption(arg, "--out")) {
      if (!TakeValue(args, i, "--out", options.out, error)) return false;
      portsGiven = true;
    } else if (IsOption(arg, "--trace")) {
      if (!TakeValue(args, i, "--trace", options.trace, error)) return false;
    } else {
      error = (arg.rfind('-', 0) == 0 ? "unknown option: " : "unexpected argument: ") + arg;
      return false;
    }
  }
  if (options.simulate && portsGiven) {
    error = "--simulate chooses its own ports; leave out --in and --out";
    return false;
  }
  if (!ParseTimeScale(environment(kTimeScaleVariable), options.timeScale, error)) return false;
  if (!ParseAllowStandIn(environment(Firmware::kAllowStandInVariable), options.allowStandIn,
                         error)) {
    return false;
  }
  if (options.simulate) {
    options.in = options.out = Sim::kSimulatorName;
  } else {
    Default(options.in, environment, "DROVIK_MIDI_IN");
    Default(options.out, environment, "DROVIK_MIDI_OUT");
  }
  options.action = help      ? Action::kHelp
                   : version ? Action::kVersion
                   : list    ? Action::kList
                   : find    ? Action::kFind
                             : Action::kUpdate;
  return true;
}

}  // namespace Drovik::Cli
