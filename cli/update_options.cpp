#include "cli/update_options.h"

#include <cstdlib>

#include "image/stand_in_guard.h"
#include "protocol/timing.h"
#include "sim/virtual_drum.h"
#include "options/declared_options.h"

namespace Drovik::Cli {

const char kUsage[] =
    "Usage: drovik-update [--in NAME --out NAME | --simulate] [--trace FILE]\n"
    "                     [--allow-stand-in] [--quiet | --json]\n"
    "       drovik-update --list | --find [--simulate]\n"
    "Installs the built-in OS into a Vantor Drovik over MIDI: connects, reads the\n"
    "drum's version, and starts the update at once. Exits with 0 only when the drum\n"
    "runs the new OS. Every text the update shows goes on a line of its own; on a\n"
    "terminal a bar below them shows the phase, and while the OS is sent, the bytes\n"
    "a second and the time left.\n"
    "\n"
    "  --in NAME     the MIDI input the drum is connected to\n"
    "  --out NAME    the MIDI output the drum is connected to\n"
    "                (default for both: the ports last chosen in the updater's\n"
    "                window; a port listed again under other numbers is the\n"
    "                same; with none, or the saved ones gone, the drum is\n"
    "                looked for: every output is asked for its version)\n"
    "  --simulate    update the built-in simulated drum instead of a real one\n"
    "  --trace FILE  write every frame sent (>) and received (<), and every\n"
    "                state the update enters (=), to FILE\n"
    "  --allow-stand-in\n"
    "                a build for testing carries a stand-in OS image, not the\n"
    "                drum maker's: write it to a drum that is not simulated\n"
    "                anyway, replacing the drum's OS with bytes that cannot run\n"
    "  --quiet       show only the update's errors and its final line\n"
    "  --json        show the update as one JSON object a line: every text, the\n"
    "                phase, the percentage, the bytes a second and the seconds\n"
    "                left, and last the result and the exit status; not with\n"
    "                --quiet\n"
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
    "  DROVIK_TRACE       the trace's file, when --trace is not given\n"
    "  DROVIK_ALLOW_STAND_IN\n"
    "                     1 does what --allow-stand-in does\n"
    "\n"
    "Ctrl-C, SIGTERM or SIGHUP stop it at once until the drum is written to;\n"
    "while it is, a first Ctrl-C only says what stopping would leave, and the\n"
    "update goes on. Stopped, it says where the drum was left. A closed output\n"
    "does not stop it.\n"
    "\n"
    "Exit status: 0 updated, 1 failed, 2 wrong usage or unknown port; stopped by\n"
    "a signal, 128 and its number (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n";

namespace {

// What the command line asks for beyond the options' own fields.
struct CAsked {
  bool help = false, version = false, list = false, find = false;
  bool simulate = false, allowStandIn = false;
  bool quiet = false, json = false;
  bool ports = false;  // --in or --out
};

struct CUpdateOption {
  const char* spelling;
  std::string CUpdateOptions::*value;  // where the value goes; null for a switch
  bool CAsked::*asked;                 // what giving it asks for; null for nothing more
};

const CUpdateOption kOptions[] = {
    {"--in", &CUpdateOptions::in, &CAsked::ports},
    {"--out", &CUpdateOptions::out, &CAsked::ports},
    {"--simulate", nullptr, &CAsked::simulate},
    {"--trace", &CUpdateOptions::trace, nullptr},
    {"--allow-stand-in", nullptr, &CAsked::allowStandIn},
    {"--quiet", nullptr, &CAsked::quiet},
    {"--json", nullptr, &CAsked::json},
    {"--list", nullptr, &CAsked::list},
    {"--find", nullptr, &CAsked::find},
    {"--help", nullptr, &CAsked::help},
    {"-h", nullptr, &CAsked::help},
    {"--version", nullptr, &CAsked::version},
};

// Takes what the command line gave, in order; false at the first value
// that is missing.
bool Take(const std::vector<CFoundOption>& found, CUpdateOptions& options, CAsked& asked,
          std::string& error) {
  for (const CFoundOption& given : found) {
    const CUpdateOption& option = kOptions[given.declared];
    if (option.value != nullptr) {
      if (given.value.empty()) {
        error = std::string(option.spelling) + " needs a value";
        return false;
      }
      options.*option.value = given.value;
    }
    if (option.asked != nullptr) asked.*option.asked = true;
  }
  return true;
}

// An option that takes a value, last with none; or no option at all.
std::string Refusal(const std::string& arg) {
  for (const CUpdateOption& option : kOptions) {
    if (option.value != nullptr && arg == option.spelling) return arg + " needs a value";
  }
  return (arg.rfind('-', 0) == 0 ? "unknown option: " : "unexpected argument: ") + arg;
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

bool ParseUpdateOptions(const std::vector<std::string>& args, const Environment& environment,
                        CUpdateOptions& options, std::string& error) {
  options = CUpdateOptions();
  std::vector<COptionSyntax> declared;
  for (const CUpdateOption& option : kOptions) {
    declared.push_back({option.spelling, option.value != nullptr});
  }
  std::vector<CFoundOption> found;
  const size_t stop = ParseDeclaredOptions(declared, ValueForm::kNextOrJoined, args, found);
  CAsked asked;
  if (!Take(found, options, asked, error)) return false;
  if (stop < args.size()) {
    error = Refusal(args[stop]);
    return false;
  }
  options.simulate = asked.simulate;
  options.allowStandIn = asked.allowStandIn;
  if (options.simulate && asked.ports) {
    error = "--simulate chooses its own ports; leave out --in and --out";
    return false;
  }
  if (asked.quiet && asked.json) {
    error = "--quiet and --json exclude each other; give one";
    return false;
  }
  options.output = asked.quiet  ? OutputStyle::kQuiet
                   : asked.json ? OutputStyle::kJson
                                : OutputStyle::kNormal;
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
  options.action = asked.help      ? Action::kHelp
                   : asked.version ? Action::kVersion
                   : asked.list    ? Action::kList
                   : asked.find    ? Action::kFind
                                   : Action::kUpdate;
  return true;
}

}  // namespace Drovik::Cli
