/*
 * Turns the simulator's command-line arguments into CSimOptions. ParseDeclaredOptions splits the
 * arguments against the syntax column of a table of declared options, and each option it finds is
 * handed to that row's take function, which parses the text into the settings, faults or plain
 * options. The take functions share small parsers for numbers, colon-separated number groups and
 * comma-separated display items. They return false when a value makes no sense, which ends the
 * parse with a message naming the option. Arguments the splitter could not consume are reported
 * next, and a check that spans two options runs last.
 */
#include "sim/sim_options.h"

#include <cstdlib>
#include <sstream>

namespace Drovik::Sim {

// The defaults this text names mirror the initial values in CSimSettings, so changing one there
// means changing the text too. The limits it states, mode 0 or 4 and at most 127 display items,
// are the ones the take functions below enforce.
const char kSimUsage[] =
    "Usage: drovik-sim [OPTIONS]\n"
    "A simulated Vantor Drovik on ALSA or JACK MIDI ports, for trying the updater\n"
    "without the drum. It prints what the drum's display shows, and a summary when\n"
    "it is stopped (Ctrl-C).\n"
    "\n"
    "  --api alsa|jack        MIDI system (default: DROVIK_MIDI_API, else the first\n"
    "                         that can be opened)\n"
    "  --name NAME            port name (default \"Vantor Drovik Simulator\")\n"
    "  --image FILE           the OS image an update should leave in the flash\n"
    "                         (default: the built-in one)\n"
    "  --mode 0|4             start in the OS (0, default) or in update mode (4)\n"
    "  --os VERSION:BUILD     the OS the drum runs before the update (120:101)\n"
    "  --boot VERSION:BUILD   its boot loader (105:12)\n"
    "  --erase-block BYTES    erase block size (4096)\n"
    "  --reboot-ms MS         how long a restart takes (1500)\n"
    "  --display KIND:ROWS:COLUMNS[,...]  display items (0:2:16); 'none' for none;\n"
    "                         up to 127, of which the reply carries the first 8\n"
    "  --quiet                print only the summary\n"
    "\n"
    "Faults:\n"
    "  --no-reply PROTOCOL:TYPE[:N]     no reply to the Nth such request (every one\n"
    "                                   without N)\n"
    "  --ack-status TYPE:STATUS[:N]     this status on the Nth acknowledgement of an\n"
    "                                   image-transfer type (3 begin, 5 data, 7 end,\n"
    "                                   9 erase)\n"
    "  --bad-checksum PROTOCOL:TYPE[:N] a wrong checksum on the reply to that request\n"
    "  --late-reply PROTOCOL:TYPE:N:MS  answers the Nth such request (every one for\n"
    "                                   0) MS milliseconds late\n"
    "  --versions-unknown               cannot tell its OS or boot loader version\n"
    "  --stay-in-os                     comes back in mode 0 from a reboot into mode 4\n"
    "  --os-reboot-ms MS                a restart into the OS takes this long\n"
    "  --no-transfer-protocol           does not list the image-transfer protocol\n"
    "  --display-version N              lists the display protocol in version N\n"
    "  --display-silent info|begin|end  the display never answers that request\n"
    "  --after-update MODE:VERSION:BUILD  reports these after the update\n"
    "  --clock BPM                      MIDI clock at this tempo and active sensing,\n"
    "                                   as from another device on the cable\n"
    "  --noise                          clock, sensing, other SysEx and broken frames\n"
    "                                   around every reply\n"
    "  --vanish MS                      its ports are gone for MS milliseconds from\n"
    "                                   each restart request, as a USB drum's are\n"
    "  --vanish-renumber                with --vanish: they come back as \"NAME 2\",\n"
    "                                   then \"NAME 3\", ...\n"
    "  --deaf-ms MS                     after each restart it hears nothing until MS\n"
    "                                   milliseconds after its ports are back (from\n"
    "                                   the restart request when they stay), as a\n"
    "                                   USB drum lists its ports before it listens\n"
    "  --power-cut BLOCKS:MS            the power fails once, right after the drum\n"
    "                                   acknowledged BLOCKS data frames of an update:\n"
    "                                   its ports are gone for MS milliseconds and it\n"
    "                                   comes back in update mode, its flash as it\n"
    "                                   was; with its OS incomplete it boots only into\n"
    "                                   update mode until an update is finished\n"
    "  --help                           this text\n";

namespace {

bool Number(const std::string& text, uint32_t& value) {
  // Empty text is refused first because strtoul would stop at once and leave end on the
  // terminator, reading as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 lets strtoul follow C prefixes: "0x1000" gives 4096 and "010" gives 8. Trailing
  // characters such as "12ms" fail the end check, and value is written only on success.
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
  // Parsed values above 0xFFFFFFFF are refused rather than cut down by the cast below.
  if (*end != '\0' || parsed > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

// "a:b[:c]" into numbers; count is 2 or 3 values, the third optional.
bool Numbers(const std::string& text, size_t least, size_t most, std::vector<uint32_t>& values) {
  // Splits on ':' and succeeds when every part is a number and the count lies between least and
  // most. With 2 and 3, "5:2:3" gives {5, 2, 3}, "5::3" fails on its empty part and "" yields no
  // values.
  values.clear();
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ':')) {
    uint32_t value;
    if (!Number(part, value)) return false;
    values.push_back(value);
  }
  return values.size() >= least && values.size() <= most;
}

bool DisplayItems(const std::string& text, std::vector<DisplayItemSetting>& items) {
  // Cleared first, so a repeated --display replaces the list instead of extending it.
  items.clear();
  // 'none' is the only way to get no display items, since an empty list is refused below.
  if (text == "none") return true;
  std::stringstream list(text);
  std::string item;
  std::vector<uint32_t> values;
  while (std::getline(list, item, ',')) {
    // Each comma-separated item must be exactly KIND:ROWS:COLUMNS. "0:2:16,1:4:20" gives two
    // items, and one malformed item refuses the whole list.
    if (!Numbers(item, 3, 3, values)) return false;
    items.push_back({values[0], values[1], values[2]});
  }
  // A count byte holds up to 127; the reply carries the first eight.
  return !items.empty() && items.size() <= 127;
}

// Serves every switch: it sets the flag, ignores the value and always succeeds.
bool Raise(bool& flag) {
  flag = true;
  return true;
}

// VERSION:BUILD, each of 16 bits.
bool VersionBuild(const std::string& text, uint16_t& version, uint16_t& build) {
  std::vector<uint32_t> values;
  // Both halves must fit 16 bits before the narrowing casts: "120:101" passes, "70000:1" is
  // refused.
  if (!Numbers(text, 2, 2, values) || values[0] > 0xFFFF || values[1] > 0xFFFF) return false;
  version = static_cast<uint16_t>(values[0]);
  build = static_cast<uint16_t>(values[1]);
  return true;
}

// PROTOCOL:TYPE[:N], the Nth such request or every one.
bool AddNth(const std::string& text, std::vector<NthRequest>& requests) {
  std::vector<uint32_t> values;
  if (!Numbers(text, 2, 3, values)) return false;
  // A missing N becomes 0, which NthRequest reads as every matching request. "3:5" matches each
  // request of protocol 3 and type 5; "3:5:2" matches only the second.
  requests.push_back({{values[0], values[1]}, values.size() > 2 ? values[2] : 0});
  return true;
}

bool LateReply(const std::string& text, CSimFaults& faults) {
  std::vector<uint32_t> values;
  // Exactly PROTOCOL:TYPE:N:MS, nested as LateReply{NthRequest{RequestKey, nth}, delayMs}.
  // "1:2:0:250" answers every such request 250 ms late.
  if (!Numbers(text, 4, 4, values)) return false;
  faults.lateReply.push_back({{{values[0], values[1]}, values[2]}, values[3]});
  return true;
}

bool AckStatus(const std::string& text, CSimFaults& faults) {
  std::vector<uint32_t> values;
  // The text is TYPE:STATUS[:N], but AckFault orders its fields type, nth, status; hence values[2]
  // comes before values[1] below. "5:1:3" puts status 1 on the third data acknowledgement, and a
  // status above 0xFFFF is refused.
  if (!Numbers(text, 2, 3, values) || values[1] > 0xFFFF) return false;
  faults.ackStatus.push_back(
      {values[0], values.size() > 2 ? values[2] : 0, static_cast<uint16_t>(values[1])});
  return true;
}

bool DisplaySilent(const std::string& text, CSimFaults& faults) {
  // The flags are ORed, so the option may be repeated to silence several requests. An unknown word
  // sets no flag and fails.
  faults.displaySilentInfo |= text == "info";
  faults.displaySilentBegin |= text == "begin";
  faults.displaySilentEnd |= text == "end";
  return text == "info" || text == "begin" || text == "end";
}

bool AfterUpdate(const std::string& text, CSimFaults& faults) {
  std::vector<uint32_t> values;
  // MODE may be any 32-bit number, while VERSION and BUILD must fit 16 bits. All three optionals
  // are filled together.
  if (!Numbers(text, 3, 3, values) || values[1] > 0xFFFF || values[2] > 0xFFFF) return false;
  faults.modeAfterUpdate = values[0];
  faults.versionAfterUpdate = static_cast<uint16_t>(values[1]);
  faults.buildAfterUpdate = static_cast<uint16_t>(values[2]);
  return true;
}

// A time a fault lasts: more than 0, at most an hour.
bool FaultTime(uint32_t ms) {
  // Accepts 1 to 3600000 ms, an hour at most. Zero is refused, since for vanishMs a zero would
  // mean the ports stay.
  return ms > 0 && ms <= 3600000;
}

bool Milliseconds(const std::string& text, uint32_t& ms) {
  // Serves --vanish and --deaf-ms. A well-formed number outside FaultTime's range still fails the
  // parse.
  return Number(text, ms) && FaultTime(ms);
}

// BLOCKS:MS, both more than 0.
bool PowerCut(const std::string& text, CSimFaults& faults) {
  std::vector<uint32_t> values;
  // BLOCKS must be at least 1 because a powerCutAfterBlocks of 0 means never. "200:3000" cuts the
  // power after the 200th acknowledged data frame and keeps the drum gone for 3000 ms.
  if (!Numbers(text, 2, 2, values) || values[0] == 0 || !FaultTime(values[1])) return false;
  faults.powerCutAfterBlocks = values[0];
  faults.powerCutMs = values[1];
  return true;
}

bool OsRebootMs(const std::string& text, CSimFaults& faults) {
  uint32_t ms = 0;
  // Any 32-bit number, 0 included, is accepted. Assigning it engages the optional, which sets a
  // restart into the OS apart from the general rebootMs.
  const bool ok = Number(text, ms);
  faults.osRebootMs = ms;
  return ok;
}

using Text = const std::string&;
using Options = CSimOptions&;

// One row of the option table: the syntax given to the splitter and the function that applies the
// found value to CSimOptions.
struct CSimOption {
  COptionSyntax syntax;
  bool (*take)(Text value, Options options);  // false when the value makes no sense
};

// The flag in COptionSyntax that says whether an option stands alone (kSwitch) or takes the next
// argument as its value (kValue).
constexpr bool kSwitch = false;
constexpr bool kValue = true;

// ParseSimOptions builds its declared list from this array in the same order, so the index the
// splitter reports selects the row here. A row may go anywhere in the array.
const CSimOption kOptions[] = {
    {{"--help", kSwitch}, [](Text, Options o) { return Raise(o.help); }},
    {{"--quiet", kSwitch}, [](Text, Options o) { return Raise(o.quiet); }},
    {{"--api", kValue},
     [](Text text, Options o) {
       o.api = text;
       // Only the two MIDI systems are accepted. Leaving api empty, the default, lets the first
       // that opens be used.
       return text == "alsa" || text == "jack";
     }},
    {{"--name", kValue},
     [](Text text, Options o) {
       o.name = text;
       // An empty port name is refused.
       return !text.empty();
     }},
    {{"--image", kValue},
     [](Text text, Options o) {
       o.image = text;
       // Any path is taken here; reading the file is not part of parsing.
       return true;
     }},
    {{"--mode", kValue},
     [](Text text, Options o) {
       // Only 0, running the OS, or 4, update mode, is accepted.
       return Number(text, o.settings.mode) && (o.settings.mode == 0 || o.settings.mode == 4);
     }},
    {{"--os", kValue},
     [](Text text, Options o) {
       return VersionBuild(text, o.settings.osVersion, o.settings.osBuild);
     }},
    {{"--boot", kValue},
     [](Text text, Options o) {
       return VersionBuild(text, o.settings.bootVersion, o.settings.bootBuild);
     }},
    {{"--erase-block", kValue},
     [](Text text, Options o) { return Number(text, o.settings.eraseBlockSize); }},
    {{"--reboot-ms", kValue},
     [](Text text, Options o) { return Number(text, o.settings.rebootMs); }},
    {{"--display", kValue},
     [](Text text, Options o) { return DisplayItems(text, o.settings.displayItems); }},
    {{"--no-reply", kValue},
     [](Text text, Options o) { return AddNth(text, o.settings.faults.noReply); }},
    {{"--ack-status", kValue},
     [](Text text, Options o) { return AckStatus(text, o.settings.faults); }},
    {{"--bad-checksum", kValue},
     [](Text text, Options o) { return AddNth(text, o.settings.faults.badChecksum); }},
    {{"--late-reply", kValue},
     [](Text text, Options o) { return LateReply(text, o.settings.faults); }},
    {{"--versions-unknown", kSwitch},
     [](Text, Options o) { return Raise(o.settings.faults.versionsUnknown); }},
    {{"--stay-in-os", kSwitch},
     [](Text, Options o) { return Raise(o.settings.faults.staysInNormalMode); }},
    {{"--os-reboot-ms", kValue},
     [](Text text, Options o) { return OsRebootMs(text, o.settings.faults); }},
    {{"--no-transfer-protocol", kSwitch},
     [](Text, Options o) { return Raise(o.settings.faults.noTransferProtocol); }},
    {{"--display-version", kValue},
     [](Text text, Options o) { return Number(text, o.settings.faults.displayVersion); }},
    {{"--display-silent", kValue},
     [](Text text, Options o) { return DisplaySilent(text, o.settings.faults); }},
    {{"--after-update", kValue},
     [](Text text, Options o) { return AfterUpdate(text, o.settings.faults); }},
    {{"--clock", kValue},
     [](Text text, Options o) {
       uint32_t& bpm = o.settings.faults.clockBpm;
       // Accepts a tempo of 1 to 1000 BPM. Zero, which CSimFaults reads as no clock, is refused.
       return Number(text, bpm) && bpm > 0 && bpm <= 1000;
     }},
    {{"--noise", kSwitch}, [](Text, Options o) { return Raise(o.settings.faults.noise); }},
    {{"--vanish", kValue},
     [](Text text, Options o) { return Milliseconds(text, o.settings.faults.vanishMs); }},
    {{"--vanish-renumber", kSwitch},
     [](Text, Options o) { return Raise(o.settings.faults.vanishRenumber); }},
    {{"--deaf-ms", kValue},
     [](Text text, Options o) { return Milliseconds(text, o.settings.faults.deafMs); }},
    {{"--power-cut", kValue},
     [](Text text, Options o) { return PowerCut(text, o.settings.faults); }},
};

// In the words drovik-sim has always used: an option is followed by its
// value, so a last argument that is not a switch lacks one.
std::string Refusal(const std::vector<std::string>& args, size_t at) {
  // stop is the refused argument. ["--bogus", "1"] gives "unknown option --bogus", a trailing
  // "--mode" gives "--mode needs a value" and a trailing "foo" gives "unknown argument foo". A
  // trailing unknown "--x" is likewise reported as needing a value.
  const std::string& arg = args[at];
  if (at + 1 < args.size()) return "unknown option " + arg;
  return arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument " + arg;
}

}  // namespace

bool ParseSimOptions(const std::vector<std::string>& args, CSimOptions& options,
                     std::string& error) {
  // Declared in table order, so given.declared indexes kOptions directly.
  std::vector<COptionSyntax> declared;
  for (const CSimOption& option : kOptions) declared.push_back(option.syntax);
  std::vector<CFoundOption> found;
  // stop is the index of the first argument the splitter did not consume; it equals args.size()
  // when all were consumed.
  const size_t stop = ParseDeclaredOptions(declared, ValueForm::kNextArgument, args, found);
  // Values are applied in command-line order, so a repeated scalar option keeps its last value.
  // --no-reply, --bad-checksum, --late-reply and --ack-status instead append one fault each time.
  // On failure, options stays partly filled.
  for (const CFoundOption& given : found) {
    const CSimOption& option = kOptions[given.declared];
    if (!option.take(given.value, options)) {
      error = "bad value for " + std::string(option.syntax.spelling) + ": " + given.value;
      return false;
    }
  }
  // Leftover arguments are reported only after the found options were applied, so a bad value
  // among those is the error shown first.
  if (stop < args.size()) {
    error = Refusal(args, stop);
    return false;
  }
  const CSimFaults& faults = options.settings.faults;
  // Checked after every option was applied, because the two may come in either order; renumbered
  // ports need ports that vanish.
  if (faults.vanishRenumber && faults.vanishMs == 0) {
    error = "--vanish-renumber needs --vanish MS";
    return false;
  }
  return true;
}

}  // namespace Drovik::Sim
