#include "app/image_transfer_frame.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>

#include "app/midi_setup.h"
#include "app/system_sleep.h"
#include "app/window_resources.h"
#include "app/xrc_panel.h"
#include "connection/drum_connection.h"
#include "image/bin_resource.h"
#include "image/embedded_resources.h"
#include "image/stand_in_guard.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/midi_driver.h"
#include "midi/midi_settings.h"
#include "midi/port_names.h"
#include "midi/product_names.h"
#include "midi/settings_file.h"
#include "protocol/timing.h"
#include "trace/kept_trace.h"
#include "update/fact_notes.h"
#include "update/port.h"
#include "update/update_engine.h"

namespace {

constexpr int kBuild = 26;

}  // namespace

wxIMPLEMENT_CLASS(CImageTransferFrame, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CImageTransferFrame, wxDialog)
  EVT_BUTTON(XRCID("ID_UPDATE_BUTTON"), CImageTransferFrame::OnUpdateButton)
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
    m_progressBar = XRCCTRL(*panel, "ID_PROGRESS_BAR", wxGauge);
    m_buildText = XRCCTRL(*panel, "ID_APP_BUILD_STATIC_TEXT", wxStaticText);
  }
  if (m_buildText != nullptr) m_buildText->SetLabel(wxString::Format("b%d", kBuild));
  SetIcons(Drovik::App::ProgramIcons());

  m_port = std::make_unique<CPort>();
  m_setup = CMIDISetup::Instance();
  m_engine = std::make_unique<CUpdateEngine>(this, m_port.get());
  m_engine->SetObserver(this);
  m_connection = std::make_unique<CDrumConnection>(*m_port, *m_engine);
  m_image = std::make_unique<CBinResource>();
  FollowInTrace();
  if (!m_image->IsOk()) {
    SetStatus(m_image->GetError());
    return;
  }
  // Without its panel (a broken description) the window has nothing to show.
  if (!m_engine->CheckImage(m_image->GetData(), m_image->GetSize()) || panel == nullptr) return;

  if (m_statusText != nullptr) {
    m_statusText->SetLabel(
        wxString::Format("Please select the %s MIDI-ports.", Drovik::kInstrumentName));
  }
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

void CImageTransferFrame::UpdateFinished() {
  AllowSystemSleep(true);
  if (m_updateButton != nullptr) {
    m_updateButton->SetLabel("Done");
    m_updateButton->Enable();
  }
  m_done = true;
}

void CImageTransferFrame::UpdateFailed() {
  AllowSystemSleep(true);
}

void CImageTransferFrame::SetProgress(int percent) {
  if (m_progressBar != nullptr) m_progressBar->SetValue(percent);
}

void CImageTransferFrame::ShowMessage(const wxString& text) {
  SetStatus(text);
}

void CImageTransferFrame::SetStatus(const wxString& text) {
  if (m_statusText != nullptr) m_statusText->SetLabel(text);
}

// Update always works: installing the same OS again is the user's choice,
// but one worth knowing about.
void CImageTransferFrame::OnUpdateFact(Drovik::UpdateFact what, const Drovik::UpdateFacts& facts) {
  if (Drovik::ITraceSink* sink = m_trace ? m_trace->Sink() : nullptr; sink != nullptr) {
    if (const std::string note = Drovik::FactNote(what, facts); !note.empty()) {
      sink->WriteNote(note);
    }
  }
  if (what != Drovik::UpdateFact::kDrum || !facts.before || facts.before->mode != 0) return;
  if (facts.before->os && facts.image && *facts.before->os == *facts.image) {
    SetStatus(wxString::FromUTF8("The drum already runs " + Drovik::VersionText(*facts.image) +
                                 "; Update installs it again."));
  }
}

void CImageTransferFrame::SetVersionText(const wxString& text) {
  if (m_versionText != nullptr) m_versionText->SetLabel(text);
}

void CImageTransferFrame::EnableUpdate(bool enable) {
  if (m_updateButton == nullptr) return;
  if (m_done && !enable) {
    m_done = false;
    m_updateButton->SetLabel("Send");
  }
  m_updateButton->Enable(enable);
}

bool CImageTransferFrame::ConfirmQuit() {
  return wxMessageBox("Update is in progress. Are you sure you want to quit?", Drovik::kToolTitle,
                      wxYES_NO, this) == wxYES;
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
// the user's choice: the dialog then offers none.
void CImageTransferFrame::OpenPorts() {
  if (m_probe != nullptr || StoredPortsListed()) return ChoosePorts();
  m_probe = std::make_unique<CDrumProbe>();
  m_probe->Start([this](const std::vector<DrumPorts>& found) {
    m_found = found;
    if (found.size() > 1) {
      SetStatus(wxString::Format("%d drums answered. Please select the %s MIDI-ports.",
                                 static_cast<int>(found.size()), Drovik::kInstrumentName));
    }
    CallAfter(&CImageTransferFrame::ChoosePorts);
  });
}

void CImageTransferFrame::ChoosePorts() {
  Efra::MIDI::CMIDISettings found, chosen;
  if (m_found.size() == 1) {
    found.InName = m_found.front().in;
    found.OutName = m_found.front().out;
  }
  const bool probed = !m_found.empty();
  if (auto stream = m_setup->SelectStream(m_port.get(), -1, probed ? &found : nullptr, chosen)) {
    m_connection->Attach(std::move(stream), chosen.InName, chosen.OutName);
    return;
  }
  m_timer.SetOwner(this);
  m_timer.StartOnce(Drovik::Timings().portDialogRetryMs);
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

void CImageTransferFrame::OnUpdateButton(wxCommandEvent&) {
  if (m_done) {
    Destroy();
    return;
  }
  if (!StandInMayBeWritten()) return;
  if (m_updateButton != nullptr) m_updateButton->Disable();
  AllowSystemSleep(false);
  if (m_engine->StartUpdate(m_image->GetData(), m_image->GetSize())) m_trace->Keep();
}

void CImageTransferFrame::OnClose(wxCloseEvent& event) {
  if (!m_engine->IsBusy() || ConfirmQuit() || !event.CanVeto()) {
    Destroy();
    return;
  }
  event.Veto();
}

void CImageTransferFrame::OnTimer(wxTimerEvent&) {
  OpenPorts();
}
