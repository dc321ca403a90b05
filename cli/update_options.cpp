#include "cli/update_options.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "image/stand_in_guard.h"
#include "options/declared_options.h"
#include "protocol/timing.h"
#include "sim/virtual_drum.h"

namespace Drovik::Cli {

const char kUsage[] =
    "Usage: drovik-update [--in NAME --out NAME | --simulate] [--trace FILE]\n"
    "                     [--allow-stand-in] [--quiet | --json] [--yes] [--force]\n"
    "       drovik-update --list | --find [--simulate]\n"
    "Installs the built-in OS into a Vantor Drovik over MIDI: connects, reads the\n"
    "drum's version, and starts the update. Exits with 0 only when the drum runs\n"
    "the new OS. Every text the update shows goes on a line of its own; on a\n"
    "terminal a bar below them, as wide as the terminal, shows the phase, and\n"
    "while the OS is sent, the bytes a second and the time left. Into a log each\n"
    "line starts with the seconds since the start, with a line per phase and per\n"
    "tenth of the transfer. Every run ends with a summary line: what was done to\n"
    "the drum, how long it took, or what failed and where the trace is.\n"
    "\n"
    "On a terminal, drovik-update shows the drum's version and the one to install\n"
    "and asks 'Update? [y/N]' before it writes; --yes, --simulate or an output\n"
    "that is not a terminal skip the question. A drum that already runs the\n"
    "version and build to install is left as it is (exit 0) unless --force.\n"
    "\n"
    "  --in NAME     the MIDI input the drum is connected to\n"
    "  --out NAME    the MIDI output the drum is connected to\n"
    "                (default for both: the ports last chosen in the updater's\n"
    "                window; a port listed again under other numbers is the\n"
    "                same; with none, or the saved ones gone, the drum is\n"
    "                looked for: every output is asked for its version)\n"
    "  --simulate    update the built-in simulated drum instead of a real one;\n"
    "                with --list or --find, use its MIDI system; not with --in\n"
    "                or --out\n"
    "  --trace FILE  write every frame sent (>) and received (<), and every\n"
    "                state the update enters (=), to FILE\n"
    "  --allow-stand-in\n"
    "                a build for testing carries a stand-in OS image, not the\n"
    "                drum maker's: write it to a drum that is not simulated\n"
    "                anyway, replacing the drum's OS with bytes that cannot run\n"
    "  --quiet       show only the summary line (errors go to standard error)\n"
    "  --json        show the update as one JSON object a line (below); not with\n"
    "                --quiet\n"
    "  --yes         write the drum's flash without asking first\n"
    "  --force       update a drum that already runs the version and build to\n"
    "                install\n"
    "  --list        print the MIDI inputs and outputs\n"
    "  --find        look for the drum on every port, print its pair and exit\n"
    "                (--list and --find take none of the update's options)\n"
    "  --help        print this text\n"
    "  --version     print the program's version\n"
    "\n"
    "Environment:\n"
    "  DROVIK_MIDI_API    the MIDI system: alsa, jack or sim (the built-in\n"
    "                     simulated drum); unset, ALSA is used when it can be\n"
    "                     opened, else JACK\n"
    "  DROVIK_MIDI_IN     the MIDI input, when --in is not given\n"
    "  DROVIK_MIDI_OUT    the MIDI output, when --out is not given\n"
    "  DROVIK_SIM_LINK    the simulated drum's link: usb or 5pin to take a real\n"
    "                     link's time; unset, it answers at once\n"
    "  DROVIK_TIME_SCALE  divides every time-out and pause by this factor; for\n"
    "                     tests only, a real drum needs the real times\n"
    "  DROVIK_TRACE       the trace's file, when --trace is not given\n"
    "  DROVIK_ALLOW_STAND_IN\n"
    "                     1 does what --allow-stand-in does\n"
    "\n"
    "JSON: every object has \"event\" (version, ports, drum, phase, status,\n"
    "progress, or last result), \"elapsed_s\", \"phase\", \"percent\",\n"
    "\"bytes_done\", \"bytes_total\", \"bytes_per_second\" and \"seconds_left\"\n"
    "(null when not known). A status has its \"text\"; ports \"in_port\" and\n"
    "\"out_port\"; drum a \"drum\" object with \"os_version\", \"os_build\",\n"
    "\"boot_version\", \"boot_build\" and \"mode\"; a failed phase its \"failure\".\n"
    "The result has \"result\" (updated, up-to-date, declined, failed,\n"
    "interrupted), \"exit_status\", \"from_version\" and \"to_version\" (each\n"
    "{\"version\": \"1.24\", \"build\": 134} or null), \"bytes\", \"seconds\",\n"
    "\"summary\", and where they apply \"error\", \"failure\" and \"trace\".\n"
    "\n"
    "Ctrl-C, SIGTERM or SIGHUP stop it at once until the drum is written to;\n"
    "while it is, a first Ctrl-C only says what stopping would leave, and the\n"
    "update goes on. Stopped, it says where the drum was left. A closed output\n"
    "does not stop it.\n"
    "\n"
    "Exit status: 0 updated (or already up to date), 1 failed or declined, 2 wrong\n"
    "usage or unknown port; stopped by a signal, 128 and its number (130 Ctrl-C,\n"
    "143 SIGTERM, 129 SIGHUP).\n";

namespace {

// What the command line asks for beyond the options' own fields.
struct CAsked {
  bool list = false, find = false;
  bool simulate = false, allowStandIn = false;
  bool quiet = false, json = false;
  bool yes = false, force = false;
};

// What an option is for, as far as which options it goes with.
enum Role : unsigned {
  kUpdateOnly = 1 << 0,  // only an update uses it
  kPort = 1 << 1,        // names a port
  kSimulated = 1 << 2,
  kListing = 1 << 3,
  kFinding = 1 << 4,
  kQuieter = 1 << 5,
  kJsonLines = 1 << 6,
};

struct CUpdateOption {
  const char* spelling;
  std::string CUpdateOptions::*value;  // where the value goes; null for a switch
  bool CAsked::*asked;                 // what giving it asks for; null for nothing more
  unsigned roles;
};

const CUpdateOption kOptions[] = {
    {"--in", &CUpdateOptions::in, nullptr, kUpdateOnly | kPort},
    {"--out", &CUpdateOptions::out, nullptr, kUpdateOnly | kPort},
    {"--simulate", nullptr, &CAsked::simulate, kSimulated},
    {"--trace", &CUpdateOptions::trace, nullptr, kUpdateOnly},
    {"--allow-stand-in", nullptr, &CAsked::allowStandIn, kUpdateOnly},
    {"--quiet", nullptr, &CAsked::quiet, kUpdateOnly | kQuieter},
    {"--json", nullptr, &CAsked::json, kUpdateOnly | kJsonLines},
    {"--yes", nullptr, &CAsked::yes, kUpdateOnly},
    {"--force", nullptr, &CAsked::force, kUpdateOnly},
    {"--list", nullptr, &CAsked::list, kListing},
    {"--find", nullptr, &CAsked::find, kFinding},
};

// Pairs of roles that cannot go together. --simulate picks the MIDI system
// for --list and --find as well, so it goes with them, but it picks the
// ports too, which --in and --out would name again.
const std::pair<unsigned, unsigned> kExclusions[] = {
    {kListing, kFinding}, {kListing, kUpdateOnly}, {kFinding, kUpdateOnly},
    {kSimulated, kPort},  {kQuieter, kJsonLines},
};

bool Exclude(unsigned one, unsigned other) {
  for (const auto& [a, b] : kExclusions) {
    if (((one & a) && (other & b)) || ((one & b) && (other & a))) return true;
  }
  return false;
}

// Help and version answer at once, whatever else the line holds: someone
// asking for help with a line that does not work should get the help, not
// another refusal. Only an argument that is the option itself counts (not
// "--in=--help"), even where it stands for another option's missing value:
// "--in --help" asks for help. The first one given wins, as it would be the
// first answered if the program took its arguments one by one.
std::optional<Action> AnsweredAtOnce(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return Action::kHelp;
    if (arg == "--version") return Action::kVersion;
  }
  return std::nullopt;
}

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

// The first option that cannot go with one typed before it, named after
// that one; both as typed. An option given twice goes with itself: its last
// value counts.
bool Compatible(const std::vector<CFoundOption>& found, std::string& error) {
  for (size_t later = 0; later < found.size(); ++later) {
    const CUpdateOption& second = kOptions[found[later].declared];
    for (size_t earlier = 0; earlier < later; ++earlier) {
      const CUpdateOption& first = kOptions[found[earlier].declared];
      if (Exclude(first.roles, second.roles)) {
        error = std::string(first.spelling) + " and " + second.spelling + " cannot go together";
        return false;
      }
    }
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

// A variable that makes no sense stops an update or a search: a time scale
// or a yes it did not mean could do harm there. Help, version and the list
// leave it out and say so.
bool ParseEnvironment(const Environment& environment, CUpdateOptions& options, std::string& error) {
  const bool harmless = options.action == Action::kHelp || options.action == Action::kVersion ||
                        options.action == Action::kList;
  std::string problem;
  if (!ParseTimeScale(environment(kTimeScaleVariable), options.timeScale, problem)) {
    if (!harmless) {
      error = problem;
      return false;
    }
    options.warnings.push_back(problem + "; ignored");
  }
  if (!ParseAllowStandIn(environment(Firmware::kAllowStandInVariable), options.allowStandIn,
                         problem)) {
    if (!harmless) {
      error = problem;
      return false;
    }
    options.warnings.push_back(problem + "; ignored");
  }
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
  if (const std::optional<Action> action = AnsweredAtOnce(args)) {
    options.action = *action;
    return ParseEnvironment(environment, options, error);
  }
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
  if (!Compatible(found, error)) return false;
  options.simulate = asked.simulate;
  options.allowStandIn = asked.allowStandIn;
  options.yes = asked.yes;
  options.force = asked.force;
  options.output = asked.quiet  ? OutputStyle::kQuiet
                   : asked.json ? OutputStyle::kJson
                                : OutputStyle::kNormal;
  options.action = asked.list ? Action::kList : asked.find ? Action::kFind : Action::kUpdate;
  if (!ParseEnvironment(environment, options, error)) return false;
  if (options.simulate) {
    options.in = options.out = Sim::kSimulatorName;
  } else {
    Default(options.in, environment, "DROVIK_MIDI_IN");
    Default(options.out, environment, "DROVIK_MIDI_OUT");
  }
  return true;
}

}  // namespace Drovik::Cli
