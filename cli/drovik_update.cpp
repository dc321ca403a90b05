// drovik-update: the updater without a window.
#include <wx/init.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/port_choice.h"
#include "cli/stop_signals.h"
#include "cli/update_options.h"
#include "cli/updater_app.h"
#include "midi/driver/driver_selection.h"
#include "protocol/timing.h"
#include "sim/scaled_drum.h"

namespace {

using namespace Drovik::Cli;
namespace Driver = Efra::MIDI::Driver;

int List() {
  auto& driver = Driver::CurrentDriver();
  const std::string problem = driver.Problem();
  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  std::fputs(PortList(driver.InputNames(), driver.OutputNames()).c_str(), stdout);
  return problem.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CUpdateOptions options;
  std::string error;
  if (!ParseUpdateOptions(std::vector<std::string>(argv + 1, argv + argc), &ProcessEnvironment,
                          options, error)) {
    // One line on what was wrong and where to read more: the whole usage
    // would scroll that line away.
    std::fprintf(stderr, "drovik-update: %s\nTry 'drovik-update --help'.\n", error.c_str());
    return 2;
  }
  for (const std::string& warning : options.warnings) {
    std::fprintf(stderr, "drovik-update: warning: %s\n", warning.c_str());
  }
  switch (options.action) {
    case Action::kHelp: std::fputs(kUsage, stdout); return 0;
    case Action::kVersion: std::printf("drovik-update %s\n", DROVIK_VERSION); return 0;
    default: break;
  }
  // Before any thread starts, so that every thread leaves them to the loop.
  std::optional<CStopSignals> signals;
  if (options.action == Action::kUpdate) signals.emplace();
  Drovik::ApplyTimeScale("drovik-update", options.timeScale);
  Driver::SetSimulatedDevices(&Drovik::Sim::InstallScaledSimulatedDrum);
  if (options.simulate) Driver::UseDriver(Driver::ChooseDriver("sim").driver);
  if (options.action == Action::kList) return List();

  auto* app = new CUpdaterApp(options, signals ? &*signals : nullptr);
  wxAppConsole::SetInstance(app);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return options.action == Action::kFind ? app->Find() : app->Update();
}
