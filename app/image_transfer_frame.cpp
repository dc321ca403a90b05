#include "app/image_transfer_frame.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/midi_setup.h"
#include "app/quit_question.h"
#include "app/system_sleep.h"
#include "app/update_bar.h"
#include "app/window_resources.h"
#include "app/xrc_panel.h"
#include "clock/clock.h"
#include "connection/drum_connection.h"
#include "image/bin_resource.h"
#include "image/embedded_resources.h"
#include "image/stand_in_guard.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/jack_period.h"
#include "midi/driver/midi_driver.h"
#include "midi/midi_settings.h"
#include "midi/port_names.h"
#include "midi/product_names.h"
#include "midi/settings_file.h"
#include "protocol/timing.h"
#include "trace/kept_trace.h"
#include "update/fact_notes.h"
#include "update/port.h"
#include "update/progress_text.h"
#include "update/update_engine.h"

namespace {

constexpr int kBuild = 26;

// The drum's ports are what the port dialog offers to choose from.
const char kDefaultHint[] = "Choose the drum's MIDI in and out.";

wxString SelectPortsText() {
  return wxString::Format("Please select the %s MIDI-ports.", Drovik::kInstrumentName);
}

// "42 %", and once the rate tells it, "42 % · 3:10 left".
wxString BarCaption(int percent, const std::optional<double>& secondsLeft) {
  std::string caption = std::to_string(percent) + " %";
  if (secondsLeft) caption += " \u00b7 " + Drovik::TimeLeftText(*secondsLeft);
  return wxString::FromUTF8(caption);
}

}  // namespace

wxIMPLEMENT_CLASS(CImageTransferFrame, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CImageTransferFrame, wxDialog)
  EVT_BUTTON(XRCID("ID_UPDATE_BUTTON"), CImageTransferFrame::OnUpdateButton)
  EVT_BUTTON(XRCID("ID_PORTS_BUTTON"), CImageTransferFrame::OnPortsButton)
  EVT_CHAR_HOOK(CImageTransferFrame::OnCharHook)
  EVT_CLOSE(CImageTransferFrame::OnClose)
  EVT_TIMER(wxID_ANY, CImageTransferFrame::OnTimer)
wxEND_EVENT_TABLE()
    // clang-format on

    CImageTransferFrame::CImageTransferFrame(const wxString& title, const wxPoint& pos,
                                             const wxSize& size)
    : wxDialog(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE) {
  Drovik::App::LoadWindowDescription();
  wxPanel* panel = new myXRCPanel;
  if (!wxXmlResource::Get()->LoadPanel(panel, this, "ID_PANEL")) {
    delete panel;
    panel = nullptr;
  }
  if (panel != nullptr) {
    m_versionText = XRCCTRL(*panel, "ID_OS_STATIC_TEXT", wxStaticText);
    m_statusText = XRCCTRL(*panel, "ID_STATIC_TEXT", wxStaticText);
    m_updateButton = XRCCTRL(*panel, "ID_UPDATE_BUTTON", wxButton);
    if (m_updateButton != nullptr) m_updateButton->Disable();
    m_progressBar = XRCCTRL(*panel, "ID_PROGRESS_BAR", CUpdateBar);
    m_buildText = XRCCTRL(*panel, "ID_APP_BUILD_STATIC_TEXT", wxStaticText);
    m_captionText = XRCCTRL(*panel, "ID_PROGRESS_TEXT", wxStaticText);
    m_portsButton = XRCCTRL(*panel, "ID_PORTS_BUTTON", wxButton);
  }
  if (m_buildText != nullptr) m_buildText->SetLabel(wxString::Format("b%d", kBuild));
  // Small print: neither is what the window is about.
  if (m_captionText != nullptr) {
    m_captionText->SetFont(m_captionText->GetFont().Scaled(0.85f));
    m_captionText->SetMinSize(wxSize(-1, m_captionText->GetCharHeight()));
  }
  if (m_portsButton != nullptr) {
    m_portsButton->SetFont(m_portsButton->GetFont().Scaled(0.85f));
    m_portsButton->Disable();
  }
  if (m_statusText != nullptr) m_status = m_statusText->GetLabel();
  SetIcons(Drovik::App::ProgramIcons());

  m_port = std::make_unique<CPort>();
  m_setup = CMIDISetup::Instance();
  m_engine = std::make_unique<CUpdateEngine>(this, m_port.get());
  m_engine->SetObserver(this);
  m_estimator.SetPeriodSource(&Efra::MIDI::Driver::CurrentPeriod);
  m_connection = std::make_unique<CDrumConnection>(*m_port, *m_engine);
  m_image = std::make_unique<CBinResource>();
  FollowInTrace();
  if (!m_image->IsOk()) {
    SetStatus(m_image->GetError());
    return;
  }
  // Without its panel (a broken description) the window has nothing to show.
  if (!m_engine->CheckImage(m_image->GetData(), m_image->GetSize()) || panel == nullptr) return;

  // A build for testing says so where the user reads, until the drum's own
  // version is there to read instead.
  if (Drovik::Firmware::IsStandInImage()) {
    m_standInNote =
        "This program carries a stand-in OS image for testing, not the drum "
        "maker's OS.";
  }
  SetStatus(SelectPortsText());
  m_hint = kDefaultHint;
  m_timer.SetOwner(this);
  m_timer.StartOnce(Drovik::Timings().portDialogFirstMs);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(panel, 1, 0, 0);
  SetSizerAndFit(sizer);
  Centre(wxBOTH);
}

// The watch on the drum goes first, then the engine: it unregisters from the
// port and stops its driver.
CImageTransferFrame::~CImageTransferFrame() {
  m_connection.reset();
  m_probe.reset();
  m_engine.reset();
  m_image.reset();
  m_port.reset();
  m_timer.Stop();
}

// The quit question asked meanwhile has no more reason to be: the window
// shows what became of the update instead.
void CImageTransferFrame::UpdateFinished() {
  AllowSystemSleep(true);
  m_result = m_status;
  ShowButton("Done", true);
  m_done = true;
  ShowPortsButton();
  if (m_question != nullptr) m_question->EndModal(wxID_NO);
  ShowCaption();
}

void CImageTransferFrame::UpdateFailed() {
  AllowSystemSleep(true);
  m_failed = true;
  ShowButton("Try Again", true);
  ShowPortsButton();
  if (m_question != nullptr) m_question->EndModal(wxID_NO);
  ShowCaption();
  Layout();
}

void CImageTransferFrame::SetProgress(int percent) {
  if (m_progressBar != nullptr) m_progressBar->SetValue(percent);
  m_tracker.Percent(percent);
  ShowCaption();
}

void CImageTransferFrame::ShowMessage(const wxString& text) {
  SetStatus(text);
}

// After a verified update its result stays on the first line whatever
// follows, such as the drum going away; before the drum is read, a stand-in
// image is said under whatever the line says, and so is the length of a long
// transfer while it runs.
void CImageTransferFrame::SetStatus(const wxString& text) {
  m_status = text;
  if (m_done && !m_result.empty()) return ShowStatus(m_result + "\n" + text);
  wxString shown = text;
  for (const wxString* note : {&m_standInNote, &m_estimateNote}) {
    if (!note->empty()) shown += "\n" + *note;
  }
  ShowStatus(shown);
}

void CImageTransferFrame::ShowStatus(const wxString& text) {
  if (m_statusText == nullptr) return;
  const int width = m_statusText->GetMinSize().GetWidth();
  m_statusText->SetLabel(text);
  if (width > 0) m_statusText->Wrap(width);
  m_statusText->InvalidateBestSize();
  // The window grows by the lines the text needs, and never cuts one.
  if (GetSizer() != nullptr) {
    Layout();
    GetSizer()->SetSizeHints(this);
  }
}

// The bar's own figures, in small print under it: blank until the update
// has a percentage.
void CImageTransferFrame::ShowCaption() {
  if (m_captionText == nullptr) return;
  const Drovik::UpdateSnapshot& snapshot = m_tracker.Snapshot();
  const wxString caption =
      snapshot.percent <= 0 ? wxString() : BarCaption(snapshot.percent, snapshot.secondsLeft);
  if (caption != m_captionText->GetLabel()) m_captionText->SetLabel(caption);
}

// Update always works: installing the same OS again is the user's choice,
// but one worth knowing about.
void CImageTransferFrame::OnUpdateFact(Drovik::UpdateFact what, const Drovik::UpdateFacts& facts) {
  if (Drovik::ITraceSink* sink = m_trace ? m_trace->Sink() : nullptr; sink != nullptr) {
    if (const std::string note = Drovik::FactNote(what, facts); !note.empty()) {
      sink->WriteNote(note);
    }
  }
  m_tracker.Fact(what, facts, Drovik::Clock::Now());
  if (what == Drovik::UpdateFact::kSent || what == Drovik::UpdateFact::kPhase) ShowCaption();
  if (what == Drovik::UpdateFact::kPhase) ShowEstimate(m_estimator.Fact(what, facts), facts.phase);
  if (what != Drovik::UpdateFact::kDrum) return;
  // The drum's own version now says what the stand-in note said meanwhile.
  if (!m_standInNote.empty()) {
    m_standInNote.clear();
    SetStatus(m_status);
  }
  if (m_done || !facts.before || facts.before->mode != 0) return;
  if (facts.before->os && facts.image && *facts.before->os == *facts.image) {
    SetStatus(wxString::FromUTF8("The drum already runs " + Drovik::VersionText(*facts.image) +
                                 "; Update installs it again."));
  }
}

// A transfer of a minute or less needs no explaining; once the image is
// sent, or the update failed, the length of the transfer is no news.
void CImageTransferFrame::ShowEstimate(const std::optional<Drovik::TransferEstimate>& estimate,
                                       Drovik::UpdatePhase phase) {
  wxString note = m_estimateNote;
  if (estimate && estimate->Long()) {
    note = wxString::FromUTF8(Drovik::EstimateText(*estimate));
  } else if (phase != Drovik::UpdatePhase::kErasing && phase != Drovik::UpdatePhase::kSending) {
    note.clear();
  }
  if (note == m_estimateNote) return;
  m_estimateNote = note;
  SetStatus(m_status);
}

void CImageTransferFrame::SetVersionText(const wxString& text) {
  if (m_versionText != nullptr) m_versionText->SetLabel(text);
}

// After a verified update the button stays "Done", whatever the drum does
// next: it is the way out, and the result stays readable above it.
void CImageTransferFrame::EnableUpdate(bool enable) {
  if (m_updateButton == nullptr || m_done) return;
  m_updateButton->Enable(enable);
  ShowPortsButton();
}

bool CImageTransferFrame::ConfirmQuit() {
  CQuitQuestion question(this);
  m_question = &question;
  const int answer = question.ShowModal();
  m_question = nullptr;
  return answer == CQuitQuestion::ID_STOP_AND_QUIT;
}
bool CImageTransferFrame::ConfirmStandIn() {
  return wxMessageBox(
             "This program carries a stand-in OS image for testing, not the drum maker's "
             "OS.\n\nUpdating erases the drum's OS and writes this image in its place; "
             "the drum cannot run it.\n\nWrite the stand-in image to the drum?",
             Drovik::kToolTitle, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

// Every update leaves its trace for support; DROVIK_TRACE names another file.
void CImageTransferFrame::FollowInTrace() {
  const std::string named = Drovik::RequestedTracePath({});
  m_trace = std::make_unique<Drovik::CKeptTrace>(
      named, Drovik::TraceFolder(&Efra::MIDI::ProcessEnvironment));
  if (m_trace->Writer() == nullptr) {
    if (!named.empty()) wxLogWarning("Cannot write the trace to %s.", wxString::FromUTF8(named));
    return;
  }
  if (m_image->IsOk()) {
    m_trace->WriteHead(
        Drovik::MakeTraceHead("drovik-os-update", m_image->GetData(), m_image->GetSize()));
  }
  m_port->SetTraceSink(m_trace->Sink());
  m_connection->SetTraceSink(m_trace->Sink());
}

// Stored ports the MIDI system lists, or lists again under other numbers, are
// offered in the dialog; otherwise the drum is looked for first, once, and
// offered when it alone answers. When several answer, which one to update is
// the user's choice: the dialog then offers none. Without ports to choose
// from, the dialog would only offer "<Disabled>": the window says why
// instead, and looks again a little later.
void CImageTransferFrame::OpenPorts() {
  if (!PortsToChooseFrom()) {
    m_timer.SetOwner(this);
    m_timer.StartOnce(Drovik::Timings().portDialogRetryMs);
    return;
  }
  if (m_probe != nullptr || StoredPortsListed()) return ChoosePorts();
  m_probe = std::make_unique<CDrumProbe>();
  m_probe->Start([this](const std::vector<DrumPorts>& found) {
    m_found = found;
    if (found.size() > 1) {
      SetStatus(wxString::Format("%d drums answered. Please select the %s MIDI-ports.",
                                 static_cast<int>(found.size()), Drovik::kInstrumentName));
    } else if (found.empty()) {
      m_hint = "No drum answered; the drum may be off or its cable unplugged.";
    }
    CallAfter(&CImageTransferFrame::ChoosePorts);
  });
}

// A MIDI system that could not be opened at start may run by now: it is
// chosen again, and used once it can be.
bool CImageTransferFrame::PortsToChooseFrom() {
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
    m_portsMissing = true;
    SetStatus(missing);
    return false;
  }
  if (m_portsMissing) {
    m_portsMissing = false;
    SetStatus(SelectPortsText());
  }
  return true;
}

// A choice that gives no stream is a cancel: the dialog comes back later,
// saying what was wrong with it. While a drum is connected, the choice only
// replaces its ports when a stream came of it.
void CImageTransferFrame::ChoosePorts() {
  if (Closing()) return;
  Efra::MIDI::CMIDISettings found;
  if (m_found.size() == 1) {
    found.InName = m_found.front().in;
    found.OutName = m_found.front().out;
  }
  CPortRequest request;
  request.found = m_found.empty() ? nullptr : &found;
  request.hint = m_hint;
  // The drum's ports, open already, are let go only once others are chosen.
  bool released = false;
  if (m_connected) {
    request.beforeOpening = [this, &released] {
      m_connection->Release();
      released = true;
    };
  }
  m_choosing = true;
  ShowPortsButton();
  auto stream = m_setup->SelectStream(m_port.get(), -1, request);
  m_choosing = false;
  if (stream) {
    m_connected = true;
    m_hint = kDefaultHint;
    // A failed engine reads the drum on its new ports; it does not update.
    // Update waits until the drum there has been read.
    m_engine->TryAgain(nullptr, 0);
    m_failed = false;
    ShowButton("Update", false);
    m_connection->Attach(std::move(stream), request.chosen.InName, request.chosen.OutName);
    ShowPortsButton();
    return;
  }
  if (released) m_connection->Retry();
  ShowPortsButton();
  if (!request.problem.empty()) {
    SetStatus(request.problem);
    m_hint = request.problem;
  }
  if (m_connected) return;
  m_timer.SetOwner(this);
  m_timer.StartOnce(Drovik::Timings().portDialogRetryMs);
}

// An end offered by the button is its default, with the focus: Enter takes it.
void CImageTransferFrame::ShowButton(const wxString& label, bool offered) {
  if (m_updateButton == nullptr) return;
  m_updateButton->SetLabel(label);
  m_updateButton->Enable(offered);
  if (!offered) return;
  m_updateButton->SetDefault();
  m_updateButton->SetFocus();
}

// A window closed while the port dialog was due opens nothing: the dialog
// would hold the program open with no window behind it.
bool CImageTransferFrame::Closing() {
  return IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(this);
}

void CImageTransferFrame::ShowPortsButton() {
  if (m_portsButton == nullptr) return;
  m_portsButton->Enable(!m_done && !m_choosing && !m_engine->IsBusy() && m_image->IsOk());
}

void CImageTransferFrame::ChooseOtherPorts() {
  // The button's state says when: it follows the update and the dialog.
  if (m_portsButton == nullptr || !m_portsButton->IsEnabled()) return;
  m_timer.Stop();
  ChoosePorts();
}

bool CImageTransferFrame::StoredPortsListed() const {
  Efra::MIDI::CMIDISettings stored;
  stored.Load();
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  return Efra::MIDI::FindPort(driver.InputNames(), stored.InName) &&
         Efra::MIDI::FindPort(driver.OutputNames(), stored.OutName);
}

// The in-process simulated drum takes the stand-in at once; any other drum
// only after a yes, given beforehand or to the question. The drum may go away
// while the question is open: the button then no longer offers the update.
bool CImageTransferFrame::StandInMayBeWritten() {
  namespace Firmware = Drovik::Firmware;
  const bool allowed =
      Firmware::ParseAllowStandIn(std::getenv(Firmware::kAllowStandInVariable)).value_or(false);
  const Firmware::StandInWrite decision = Firmware::DecideStandInWrite(
      Firmware::IsStandInImage(), Efra::MIDI::Driver::UsesInProcessDevices(), allowed, true);
  if (decision == Firmware::StandInWrite::kWrite) return true;
  return ConfirmStandIn() && m_updateButton != nullptr && m_updateButton->IsThisEnabled();
}

// The drum is read again, its ports opened anew first; an update that
// failed starts again once the drum has answered.
void CImageTransferFrame::TryAgain() {
  if (!m_engine->TryAgain(m_image->GetData(), m_image->GetSize())) return;
  m_failed = false;
  m_tracker = Drovik::CUpdateTracker();
  ShowCaption();
  ShowButton("Update", false);
  ShowPortsButton();
  if (m_engine->ResumesUpdate()) AllowSystemSleep(false);
  if (m_connection->Retry()) {
    SetStatus(wxString::Format("Asking %s for its versions...", Drovik::kInstrumentName));
  } else {
    SetStatus(
        wxString::Format("Waiting for the %s MIDI-ports to come back...", Drovik::kInstrumentName));
  }
}

void CImageTransferFrame::OnUpdateButton(wxCommandEvent&) {
  if (m_done) {
    Destroy();
    return;
  }
  if (m_failed) return TryAgain();
  if (!StandInMayBeWritten()) return;
  if (m_updateButton != nullptr) m_updateButton->Disable();
  AllowSystemSleep(false);
  m_tracker = Drovik::CUpdateTracker();
  if (m_engine->StartUpdate(m_image->GetData(), m_image->GetSize())) m_trace->Keep();
  ShowPortsButton();
}

void CImageTransferFrame::OnPortsButton(wxCommandEvent&) {
  ChooseOtherPorts();
}

// Escape, Ctrl+W and Ctrl+Q close the window as its close box does, asking
// first during an update; Ctrl+P chooses the ports again.
void CImageTransferFrame::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const int modifiers = event.GetModifiers();
  if ((key == WXK_ESCAPE && modifiers == wxMOD_NONE) ||
      (modifiers == wxMOD_CONTROL && (key == 'W' || key == 'Q'))) {
    Close();
    return;
  }
  if (modifiers == wxMOD_CONTROL && key == 'P') {
    ChooseOtherPorts();
    return;
  }
  event.Skip();
}

void CImageTransferFrame::OnClose(wxCloseEvent& event) {
  if (!m_engine->IsBusy() || ConfirmQuit() || !event.CanVeto()) {
    Destroy();
    return;
  }
  event.Veto();
}

void CImageTransferFrame::OnTimer(wxTimerEvent&) {
  if (Closing()) return;
  OpenPorts();
}
