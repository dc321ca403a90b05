#include "cli/updater_app.h"

#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>

#include "cli/headless_update.h"
#include "firmware/resources.h"
#include "firmware/stand_in_guard.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/midi_driver.h"

namespace Drovik::Cli {
namespace {

// A console has nobody to ask, so a stand-in goes to a drum only with the yes
// given beforehand; without it, the drum is not even looked for.
bool StandInMayBeWritten(bool allowed) {
  const Firmware::StandInWrite decision = Firmware::DecideStandInWrite(
      Firmware::IsStandInImage(), Efra::MIDI::Driver::UsesInProcessDevices(), allowed, false);
  if (decision == Firmware::StandInWrite::kWrite) return true;
  std::cerr << "drovik-update: this build carries a stand-in OS image for testing, not the drum "
               "maker's OS; a drum given it loses its OS for bytes that cannot run. Give "
               "--allow-stand-in or "
            << Firmware::kAllowStandInVariable
            << "=1 to write it all the same, or --simulate to update the built-in simulated drum."
            << std::endl;
  return false;
}

std::string FoundLine(const DrumPorts& found) {
  return "Found the drum: in " + found.in + ", out " + found.out;
}

}  // namespace

// Runs the loop until the probe has answered.
std::optional<DrumPorts> CUpdaterApp::FindDrum(wxEventLoopBase& loop) {
  std::optional<DrumPorts> found;
  CDrumProbe probe;
  probe.Start([&](const std::optional<DrumPorts>& result) {
    found = result;
    loop.Exit(0);
  });
  loop.Run();
  return found;
}

int CUpdaterApp::Find() {
  std::unique_ptr<wxEventLoopBase> loop(GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  if (const std::string problem = driver.Problem(); !problem.empty()) {
    std::cerr << problem << std::endl;
    return 1;
  }
  const std::optional<DrumPorts> found = FindDrum(*loop);
  if (!found) {
    std::cerr << "drovik-update: no drum answered on any MIDI port\n\n"
              << PortList(driver.InputNames(), driver.OutputNames());
    return 1;
  }
  std::cout << FoundLine(*found) << std::endl;
  return 0;
}

int CUpdaterApp::Update() {
  if (!StandInMayBeWritten(options_.allowStandIn)) return 1;
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  if (const std::string problem = driver.Problem(); !problem.empty()) {
    std::cerr << problem << std::endl;
    return 1;
  }
  // The loop outlives the port and its stream: the driver's threads wake it
  // until the stream is gone.
  std::unique_ptr<wxEventLoopBase> loop(GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());

  const std::vector<std::string> inputs = driver.InputNames(), outputs = driver.OutputNames();
  SavedPorts saved;
  if (options_.in.empty() || options_.out.empty()) {
    saved = Efra::MIDI::ReadSavedPorts(Efra::MIDI::SettingsFilePath(&ProcessEnvironment));
  }
  PortChoice ports;
  std::string error;
  if (!ChoosePorts(options_.in, options_.out, saved, inputs, outputs, ports, error)) {
    // Ports named here are meant; without them the drum is looked for.
    const bool named = !options_.in.empty() || !options_.out.empty();
    const std::optional<DrumPorts> found = named ? std::nullopt : FindDrum(*loop);
    if (!found) {
      std::cerr << "drovik-update: " << error << (named ? "" : "; no drum answered on any port")
                << "\n\n"
                << PortList(driver.InputNames(), driver.OutputNames());
      return 2;
    }
    std::cout << FoundLine(*found) << std::endl;
    ports = {found->in, found->out};
  }
  const CBinResource image;
  if (!image.IsOk()) {
    std::cerr << image.GetError() << std::endl;
    return 1;
  }
  std::unique_ptr<CTraceWriter> trace;
  if (const std::string path = RequestedTracePath(options_.trace); !path.empty()) {
    trace = std::make_unique<CTraceWriter>(path);
    if (!trace->IsOk()) {
      std::cerr << "drovik-update: cannot write the trace to " << path << std::endl;
      return 1;
    }
  }

  CConsoleProgress console(std::cout, isatty(STDOUT_FILENO) != 0);
  if (Firmware::IsStandInImage()) {
    console.SetVersionNote(std::string(Firmware::kStandInNote) + ", not the drum maker's OS");
  }
  int status;
  std::string failure;
  {
    CHeadlessUpdate update(console, trace.get(), image);
    update_ = &update;
    status = update.Run(*loop, ports);
    update_ = nullptr;
    failure = update.Failure();
  }
  console.Finish();
  if (status != 0) std::cerr << failure << std::endl;
  return status;
}

void CUpdaterApp::UpdateFinished() {
  if (update_ != nullptr) update_->UpdateFinished();
}

void CUpdaterApp::UpdateFailed() {
  if (update_ != nullptr) update_->UpdateFailed();
}

}  // namespace Drovik::Cli
