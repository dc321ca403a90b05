// drovik-update: the updater without a window.
#include <wx/init.h>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/port_choice.h"
#include "cli/resize_signal.h"
#include "cli/stop_signals.h"
#include "cli/update_options.h"
#include "cli/updater_app.h"
#include "midi/driver/driver_selection.h"
#include "protocol/timing.h"
#include "sim/scaled_drum.h"

namespace {

using namespace Drovik::Cli;
namespace Driver = Efra::MIDI::Driver;

std::string Counted(size_t count, const char* what) {
  return std::to_string(count) + " MIDI " + what + (count == 1 ? "" : "s");
}

// The ports, and a last line that sums them up, as every mode ends.
int List() {
  auto& driver = Driver::CurrentDriver();
  const std::string problem = driver.Problem();
  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  const std::vector<std::string> inputs = driver.InputNames(), outputs = driver.OutputNames();
  std::fputs(PortList(inputs, outputs).c_str(), stdout);
  std::printf("%s and %s listed.\n", Counted(inputs.size(), "input").c_str(),
              Counted(outputs.size(), "output").c_str());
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
  std::optional<CResizeSignal> resize;
  if (options.action == Action::kUpdate) {
    signals.emplace();
    if (isatty(STDOUT_FILENO) != 0) resize.emplace();
  }
  Drovik::ApplyTimeScale("drovik-update", options.timeScale);
  Driver::SetSimulatedDevices(&Drovik::Sim::InstallScaledSimulatedDrum);
  if (options.simulate) Driver::UseDriver(Driver::ChooseDriver("sim").driver);
  if (options.action == Action::kList) return List();

  auto* app = new CUpdaterApp(options, signals ? &*signals : nullptr, resize ? &*resize : nullptr);
  wxAppConsole::SetInstance(app);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return options.action == Action::kFind ? app->Find() : app->Update();
}
