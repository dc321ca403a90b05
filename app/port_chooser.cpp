#include "app/port_chooser.h"

#include "app/midi_setup.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/midi_driver.h"
#include "midi/midi_settings.h"
#include "midi/port_names.h"
#include "midi/product_names.h"
#include "protocol/timing.h"
#include "update/drum_update.h"
#include "update/port.h"

namespace {

// The drum's ports are what the port dialog offers to choose from.
const char kDefaultHint[] = "Choose the drum's MIDI in and out.";

}  // namespace

wxString CPortChooser::SelectPortsText() {
  return wxString::Format("Please select the %s MIDI-ports.", Drovik::kInstrumentName);
}

CPortChooser::CPortChooser(IOwner& owner, Drovik::CDrumUpdate& drum)
    : owner_(owner), drum_(drum), hint_(kDefaultHint) {
  timer_.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!owner_.Closing()) OpenPorts();
  });
}

CPortChooser::~CPortChooser() {
  timer_.Stop();
}

void CPortChooser::Begin() {
  timer_.StartOnce(Drovik::Timings().portDialogFirstMs);
}

void CPortChooser::ChooseNow() {
  timer_.Stop();
  ChoosePorts();
}

void CPortChooser::Later() {
  timer_.StartOnce(Drovik::Timings().portDialogRetryMs);
}

// Stored ports the MIDI system lists, or lists again under other numbers, are
// offered in the dialog; otherwise the drum is looked for first, once, and
// offered when it alone answers. When several answer, which one to update is
// the user's choice: the dialog then offers none. Without ports to choose
// from, the dialog would only offer "<Disabled>": the window says why
// instead, and looks again a little later.
void CPortChooser::OpenPorts() {
  if (!PortsToChooseFrom()) return Later();
  if (probe_ != nullptr || StoredPortsListed()) return ChoosePorts();
  probe_ = std::make_unique<CDrumProbe>();
  probe_->Start([this](const std::vector<DrumPorts>& found) {
    found_ = found;
    if (found.size() > 1) {
      owner_.ShowPortStatus(wxString::Format("%d drums answered. Please select the %s MIDI-ports.",
                                             static_cast<int>(found.size()),
                                             Drovik::kInstrumentName));
    } else if (found.empty()) {
      hint_ = "No drum answered; the drum may be off or its cable unplugged.";
    }
    CallAfter(&CPortChooser::ChoosePorts);
  });
}

// A MIDI system that could not be opened at start may run by now: it is
// chosen again, and used once it can be.
bool CPortChooser::PortsToChooseFrom() {
  namespace Driver = Efra::MIDI::Driver;
  wxString missing;
  if (!Driver::CurrentDriver().Problem().empty()) {
    Driver::DriverChoice choice = Driver::ChooseDriver(Driver::EnvironmentApi());
    if (choice.driver->Problem().empty()) {
      Driver::UseDriver(choice.driver);
    } else {
      missing = wxString::FromUTF8(choice.driver->Problem());
    }
  }
  auto& driver = Driver::CurrentDriver();
  if (missing.empty() && (driver.InputNames().empty() || driver.OutputNames().empty())) {
    missing = "No MIDI ports exist: connect the drum, or its MIDI interface.";
  }
  // The reason goes once there are ports: the line asks for them again.
  if (!missing.empty()) {
    portsMissing_ = true;
    owner_.ShowPortStatus(missing);
    return false;
  }
  if (portsMissing_) {
    portsMissing_ = false;
    owner_.ShowPortStatus(SelectPortsText());
  }
  return true;
}

bool CPortChooser::StoredPortsListed() const {
  Efra::MIDI::CMIDISettings stored;
  stored.Load();
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  return Efra::MIDI::FindPort(driver.InputNames(), stored.InName) &&
         Efra::MIDI::FindPort(driver.OutputNames(), stored.OutName);
}

// A choice that gives no stream is a cancel: the dialog comes back later,
// saying what was wrong with it. While a drum is connected, the choice only
// replaces its ports when a stream came of it.
void CPortChooser::ChoosePorts() {
  if (owner_.Closing()) return;
  Efra::MIDI::CMIDISettings found;
  if (found_.size() == 1) {
    found.InName = found_.front().in;
    found.OutName = found_.front().out;
  }
  CPortRequest request;
  request.found = found_.empty() ? nullptr : &found;
  request.hint = hint_;
  // The drum's ports, open already, are let go only once others are chosen.
  bool released = false;
  if (connected_) {
    request.beforeOpening = [this, &released] {
      drum_.Release();
      released = true;
    };
  }
  choosing_ = true;
  owner_.PortsChanging();
  auto stream = CMIDISetup::Instance()->SelectStream(&drum_.Port(), -1, request);
  choosing_ = false;
  if (stream) {
    connected_ = true;
    hint_ = kDefaultHint;
    owner_.PortsChosen();
    drum_.Attach(std::move(stream), request.chosen.InName, request.chosen.OutName);
    owner_.PortsChanging();
    return;
  }
  if (released) drum_.Reconnect();
  owner_.PortsChanging();
  if (!request.problem.empty()) {
    owner_.ShowPortStatus(request.problem);
    hint_ = request.problem;
  }
  if (!connected_) Later();
}
