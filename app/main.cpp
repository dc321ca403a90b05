// drovik-os-update: the updater's window.
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/image_transfer_app.h"
#include "midi/driver/driver_selection.h"
#include "protocol/timing.h"
#include "sim/scaled_drum.h"

wxIMPLEMENT_APP_NO_MAIN(CImageTransferApp);

namespace {

const char kProgram[] = "drovik-os-update";

// A window started from the desktop has nobody to read a usage text, so a bad
// value is reported and left out rather than refusing to open.
void ScaleTimingsFromEnvironment() {
  double factor = 1;
  std::string error;
  if (Drovik::ParseTimeScale(std::getenv(Drovik::kTimeScaleVariable), factor, error)) {
    Drovik::ApplyTimeScale(kProgram, factor);
  } else {
    std::fprintf(stderr, "%s: %s; the real times apply\n", kProgram, error.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  ScaleTimingsFromEnvironment();
  // What DROVIK_MIDI_API=sim offers: the simulated drum, inside this program.
  Efra::MIDI::Driver::SetSimulatedDevices(&Drovik::Sim::InstallScaledSimulatedDrum);
  return wxEntry(argc, argv);
}
