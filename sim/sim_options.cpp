#include "sim/sim_options.h"

#include <cstdlib>
#include <sstream>

namespace Drovik::Sim {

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
    "  --help                           this text\n";

namespace {

bool Number(const std::string& text, uint32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
  if (*end != '\0' || parsed > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

// "a:b[:c]" into numbers; count is 2 or 3 values, the third optional.
bool Numbers(const std::string& text, size_t least, size_t most, std::vector<uint32_t>& values) {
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
  items.clear();
  if (text == "none") return true;
  std::stringstream list(text);
  std::string item;
  std::vector<uint32_t> values;
  while (std::getline(list, item, ',')) {
    if (!Numbers(item, 3, 3, values)) return false;
    items.push_back({values[0], values[1], values[2]});
  }
  // A count byte holds up to 127; the reply carries the first eight.
  return !items.empty() && items.size() <= 127;
}

}  // namespace

bool ParseSimOptions(const std::vector<std::string>& args, CSimOptions& options,
                     std::string& error) {
  CSimSettings& settings = options.settings;
  CSimFaults& faults = settings.faults;
  std::vector<uint32_t> values;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    bool ok = true;
    if (option == "--help") {
      options.help = true;
    } else if (option == "--quiet") {
      options.quiet = true;
    } else if (option == "--versions-unknown") {
      faults.versionsUnknown = true;
    } else if (option == "--stay-in-os") {
      faults.staysInNormalMode = true;
    } else if (option == "--no-transfer-protocol") {
      faults.noTransferProtocol = true;
    } else if (option == "--noise") {
      faults.noise = true;
    } else if (option == "--vanish-renumber") {
      faults.vanishRenumber = true;
    } else if (!value(text)) {
      error = option.rfind("--", 0) == 0 ? option + " needs a value" : "unknown argument " + option;
      return false;
    } else if (option == "--api") {
      ok = text == "alsa" || text == "jack";
      options.api = text;
    } else if (option == "--name") {
      ok = !text.empty();
      options.name = text;
    } else if (option == "--image") {
      options.image = text;
    } else if (option == "--mode") {
      ok = Number(text, settings.mode) && (settings.mode == 0 || settings.mode == 4);
    } else if (option == "--os" || option == "--boot") {
      ok = Numbers(text, 2, 2, values) && values[0] <= 0xFFFF && values[1] <= 0xFFFF;
      if (ok) {
        (option == "--os" ? settings.osVersion : settings.bootVersion) =
            static_cast<uint16_t>(values[0]);
        (option == "--os" ? settings.osBuild : settings.bootBuild) =
            static_cast<uint16_t>(values[1]);
      }
    } else if (option == "--erase-block") {
      ok = Number(text, settings.eraseBlockSize);
    } else if (option == "--reboot-ms") {
      ok = Number(text, settings.rebootMs);
    } else if (option == "--os-reboot-ms") {
      uint32_t ms = 0;
      ok = Number(text, ms);
      faults.osRebootMs = ms;
    } else if (option == "--display") {
      ok = DisplayItems(text, settings.displayItems);
    } else if (option == "--no-reply" || option == "--bad-checksum") {
      ok = Numbers(text, 2, 3, values);
      if (ok) {
        const NthRequest fault{{values[0], values[1]}, values.size() > 2 ? values[2] : 0};
        (option == "--no-reply" ? faults.noReply : faults.badChecksum).push_back(fault);
      }
    } else if (option == "--late-reply") {
      ok = Numbers(text, 4, 4, values);
      if (ok) faults.lateReply.push_back({{{values[0], values[1]}, values[2]}, values[3]});
    } else if (option == "--ack-status") {
      ok = Numbers(text, 2, 3, values) && values[1] <= 0xFFFF;
      if (ok) {
        faults.ackStatus.push_back(
            {values[0], values.size() > 2 ? values[2] : 0, static_cast<uint16_t>(values[1])});
      }
    } else if (option == "--clock") {
      ok = Number(text, faults.clockBpm) && faults.clockBpm > 0 && faults.clockBpm <= 1000;
    } else if (option == "--vanish") {
      ok = Number(text, faults.vanishMs) && faults.vanishMs > 0 && faults.vanishMs <= 3600000;
    } else if (option == "--display-version") {
      ok = Number(text, faults.displayVersion);
    } else if (option == "--display-silent") {
      ok = text == "info" || text == "begin" || text == "end";
      faults.displaySilentInfo |= text == "info";
      faults.displaySilentBegin |= text == "begin";
      faults.displaySilentEnd |= text == "end";
    } else if (option == "--after-update") {
      ok = Numbers(text, 3, 3, values) && values[1] <= 0xFFFF && values[2] <= 0xFFFF;
      if (ok) {
        faults.modeAfterUpdate = values[0];
        faults.versionAfterUpdate = static_cast<uint16_t>(values[1]);
        faults.buildAfterUpdate = static_cast<uint16_t>(values[2]);
      }
    } else {
      error = "unknown option " + option;
      return false;
    }
    if (!ok) {
      error = "bad value for " + option + ": " + text;
      return false;
    }
  }
  if (faults.vanishRenumber && faults.vanishMs == 0) {
    error = "--vanish-renumber needs --vanish MS";
    return false;
  }
  return true;
}

}  // namespace Drovik::Sim
