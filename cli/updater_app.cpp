#include "cli/updater_app.h"

#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>

#include "cli/console_progress.h"
#include "cli/headless_update.h"
#include "cli/json_progress.h"
#include "cli/terminal_width.h"
#include "image/bin_resource.h"
#include "image/embedded_resources.h"
#include "image/stand_in_guard.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/jack_period.h"
#include "midi/driver/midi_driver.h"
#include "midi/printable_name.h"
#include "trace/kept_trace.h"
#include "update/drum_update.h"

namespace Drovik::Cli {
namespace {

using Efra::MIDI::PrintableName;

// A console has nobody to ask, so a stand-in goes to a drum only with the yes
// given beforehand; without it, the drum is not even looked for. Empty when
// it may be written.
std::string StandInRefusal(bool allowed) {
  if (CDrumUpdate::StandInFor(allowed, false) == Firmware::StandInWrite::kWrite) return "";
  return std::string(
             "drovik-update: this build carries a stand-in OS image for testing, not the drum "
             "maker's OS; a drum given it loses its OS for bytes that cannot run. Give "
             "--allow-stand-in or ") +
         Firmware::kAllowStandInVariable +
         "=1 to write it all the same, or --simulate to update the built-in simulated drum.\n";
}

// An update that ends before it starts: why, on the error stream as ever,
// and the end in the output's own form.
int Stop(CUpdateOutput& output, int status, const std::string& why) {
  std::cerr << why << std::flush;
  RunOutcome outcome;
  outcome.status = status;
  outcome.error = why;
  output.End(outcome);
  return status;
}

// The question before writing is for a person at a terminal: a script, a
// pipe or the simulated drum goes on without it. Beside JSON it goes to the
// error stream, which leaves the objects whole.
UpdateAsk MakeAsk(const CUpdateOptions& options) {
  UpdateAsk ask;
  ask.force = options.force;
  const bool json = options.output == OutputStyle::kJson;
  const int promptFd = json ? STDERR_FILENO : STDOUT_FILENO;
  if (options.yes || options.simulate || isatty(STDIN_FILENO) == 0 || isatty(promptFd) == 0) {
    return ask;
  }
  ask.out = json ? &std::cerr : &std::cout;
  ask.fd = STDIN_FILENO;
  return ask;
}

std::string FoundLine(const DrumPorts& found) {
  return "Found the drum: in " + PrintableName(found.in) + ", out " + PrintableName(found.out);
}

// More than one drum answered: which one to update is the user's word.
std::string SeveralDrums(const std::vector<DrumPorts>& found) {
  std::string text = "drovik-update: " + std::to_string(found.size()) +
                     " drums answered; name the one to update with --in and --out:\n";
  for (const DrumPorts& drum : found) {
    text += "  in " + PrintableName(drum.in) + ", out " + PrintableName(drum.out) + "\n";
  }
  return text;
}

}  // namespace

// Runs the loop until the probe has answered.
std::vector<DrumPorts> CUpdaterApp::FindDrum(wxEventLoopBase& loop) {
  std::vector<DrumPorts> found;
  CDrumProbe probe;
  probe.Start([&](const std::vector<DrumPorts>& result) {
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
  const std::vector<DrumPorts> found = FindDrum(*loop);
  if (found.empty()) {
    std::cerr << "drovik-update: no drum answered on any MIDI port\n\n"
              << PortList(driver.InputNames(), driver.OutputNames());
    return 1;
  }
  if (found.size() > 1) {
    std::cerr << SeveralDrums(found) << std::flush;
    return 2;
  }
  std::cout << FoundLine(found.front()) << std::endl;
  return 0;
}

std::unique_ptr<CUpdateOutput> CUpdaterApp::MakeOutput() {
  if (options_.output == OutputStyle::kJson) return std::make_unique<CJsonProgress>(std::cout);
  auto console = std::make_unique<CConsoleProgress>(std::cout, isatty(STDOUT_FILENO) != 0,
                                                    options_.output == OutputStyle::kQuiet,
                                                    [] { return TerminalColumns(STDOUT_FILENO); });
  console_ = console.get();
  return console;
}

int CUpdaterApp::Update() {
  const std::unique_ptr<CUpdateOutput> output = MakeOutput();
  if (const std::string refusal = StandInRefusal(options_.allowStandIn); !refusal.empty()) {
    return Stop(*output, 1, refusal);
  }
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  if (const std::string problem = driver.Problem(); !problem.empty()) {
    return Stop(*output, 1, problem + "\n");
  }
  // The loop outlives the port and its stream: the driver's threads wake it
  // until the stream is gone.
  std::unique_ptr<wxEventLoopBase> loop(GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  const auto watch = signals_ == nullptr ? nullptr : signals_->Watch([this, &loop](int signal) {
    OnStopSignal(signal, *loop);
  });
  const auto resized = resize_ == nullptr || console_ == nullptr
                           ? nullptr
                           : resize_->Watch([this] { console_->Redraw(); });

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
    const std::vector<DrumPorts> found = named ? std::vector<DrumPorts>{} : FindDrum(*loop);
    if (stopSignal_ != 0) return Interrupted(*output, nullptr, stopSignal_, StopPoint::kUntouched);
    if (found.size() > 1) return Stop(*output, 2, SeveralDrums(found));
    if (found.empty()) {
      return Stop(*output, 2,
                  "drovik-update: " + error + (named ? "" : "; no drum answered on any port") +
                      "\n\n" + PortList(driver.InputNames(), driver.OutputNames()));
    }
    output->Say(FoundLine(found.front()));
    ports = {found.front().in, found.front().out};
  }
  // Before there is a trace: a run with no image to install leaves none.
  if (const CBinResource image; !image.IsOk()) return Stop(*output, 1, image.GetError() + "\n");
  const std::string named = RequestedTracePath(options_.trace);
  CHeadlessUpdate update(*output, {"drovik-update", named, TraceFolder(&ProcessEnvironment)},
                         options_.allowStandIn, MakeAsk(options_));
  if (!named.empty() && !update.Drum().HasTrace()) {
    return Stop(*output, 1, "drovik-update: cannot write the trace to " + named + "\n");
  }

  if (Firmware::IsStandInImage()) {
    output->SetVersionNote(std::string(Firmware::kStandInNote) + ", not the drum maker's OS");
  }
  output->SetPeriodSource(&Efra::MIDI::Driver::CurrentPeriod);
  RunOutcome outcome;
  update_ = &update;
  outcome.status = update.Run(*loop, ports);
  update_ = nullptr;
  outcome.end = update.End();
  outcome.error = update.Failure();
  // Said once the engine, the port and the stream are gone, so that the
  // trace ends with it.
  update.Drum().Close();
  if (const auto& stopped = update.Stopped()) {
    return Interrupted(*output, &update.Drum(), stopped->signal, stopped->point);
  }
  const int status = outcome.status;
  if (outcome.end == RunEnd::kDeclined) outcome.error = "drovik-update: not updated, as answered";
  outcome.trace = update.Drum().KeptTracePath();
  output->End(outcome);
  if (status != 0 && outcome.end != RunEnd::kDeclined) {
    std::cerr << outcome.error << std::endl;
    if (!outcome.trace.empty()) {
      std::cerr << "drovik-update: the trace of this update, for a bug report: " << outcome.trace
                << std::endl;
    }
  }
  return status;
}

// The probe has no stop of its own: ending the loop ends it.
void CUpdaterApp::OnStopSignal(int signal, wxEventLoopBase& loop) {
  if (update_ != nullptr) return update_->OnStopSignal(signal);
  if (stopSignal_ == 0) stopSignal_ = signal;
  if (loop.IsRunning()) loop.Exit(StopStatus(signal));
}

int CUpdaterApp::Interrupted(CUpdateOutput& output, CDrumUpdate* drum, int signal,
                             StopPoint point) {
  const int status = StopStatus(signal);
  const std::string line = StopLine(signal, point);
  RunOutcome outcome;
  outcome.end = RunEnd::kInterrupted;
  outcome.status = status;
  outcome.error = line;
  outcome.signal = SignalName(signal);
  if (drum != nullptr) outcome.trace = drum->KeptTracePath();
  output.End(outcome);
  std::cerr << line << std::endl;
  if (drum != nullptr) {
    drum->NoteInTrace(std::string("Interrupted by ") + SignalName(signal) + " " + StopFacts(point));
  }
  return status;
}

}  // namespace Drovik::Cli
