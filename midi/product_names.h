// The names this program goes by, everywhere they are shown or stored: the
// window's title, the settings file, the MIDI client, the keep-awake reason.
#pragma once

namespace Drovik {

// The toolkit's vendor name for the application.
constexpr const char kVendorName[] = "Tesmar";
constexpr const char kInstrumentName[] = "Vantor Drovik";
constexpr const char kProgramName[] = "Vantor Drovik OS Update";
// The title of the window's questions.
constexpr const char kToolTitle[] = "Vantor Update Tool";
// The simulated drum's ports, in process and as drovik-sim.
constexpr const char kSimulatorName[] = "Vantor Drovik Simulator";

}  // namespace Drovik
