// drovik-os-update: the updater's window.
#include <wx/app.h>

#include "app/image_transfer_app.h"
#include "midi/driver/driver_selection.h"
#include "sim/scaled_drum.h"

wxIMPLEMENT_APP_NO_MAIN(CImageTransferApp);

int main(int argc, char** argv) {
  // What DROVIK_MIDI_API=sim offers: the simulated drum, inside this program.
  Efra::MIDI::Driver::SetSimulatedDevices(&Drovik::Sim::InstallScaledSimulatedDrum);
  return wxEntry(argc, argv);
}
