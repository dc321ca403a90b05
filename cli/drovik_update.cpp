// drovik-update: the updater without a window. For now it lists the MIDI ports
// that the update would be offered.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "midi/driver/driver_selection.h"
#include "midi/driver/midi_driver.h"
#include "sim/virtual_drum.h"

namespace {

using Efra::MIDI::Driver::CurrentDriver;

const char kUsage[] =
    "Usage: drovik-update [--list] [--help] [--version]\n"
    "Installs the built-in OS into a Vantor Drovik over MIDI.\n"
    "\n"
    "  --list     print the MIDI inputs and outputs\n"
    "  --help     print this text\n"
    "  --version  print the program's version\n"
    "\n"
    "DROVIK_MIDI_API chooses the MIDI system: alsa, jack or sim (the built-in\n"
    "simulated drum); unset, ALSA is used when it can be opened, else JACK.\n";

void PrintNames(const char* title, const std::vector<std::string>& names) {
  std::printf("%s:\n", title);
  if (names.empty()) std::printf("  (none)\n");
  for (const auto& name : names) std::printf("  %s\n", name.c_str());
}

int List() {
  auto& driver = CurrentDriver();
  const std::string problem = driver.Problem();
  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  PrintNames("MIDI inputs", driver.InputNames());
  PrintNames("MIDI outputs", driver.OutputNames());
  return problem.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Efra::MIDI::Driver::SetSimulatedDevices(&Drovik::Sim::InstallSimulatedDrum);
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("drovik-update %s\n", DROVIK_VERSION);
    return 0;
  }
  if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "--list") == 0)) return List();
  std::fputs(kUsage, stderr);
  return 2;
}
