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

#include "app/port_chooser.h"
#include "app/quit_question.h"
#include "app/status_line.h"
#include "app/system_sleep.h"
#include "app/update_bar.h"
#include "app/window_resources.h"
#include "app/xrc_panel.h"
#include "clock/clock.h"
#include "image/embedded_resources.h"
#include "image/stand_in_guard.h"
#include "midi/driver/jack_period.h"
#include "midi/product_names.h"
#include "midi/settings_file.h"
#include "trace/kept_trace.h"
#include "update/drum_update.h"
#include "update/progress_text.h"

namespace {

constexpr int kBuild = 26;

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
  m_statusLine = std::make_unique<CStatusLine>(m_statusText, *this);
  SetIcons(Drovik::App::ProgramIcons());

  m_estimator.SetPeriodSource(&Efra::MIDI::Driver::CurrentPeriod);
  // Every update leaves its trace for support; DROVIK_TRACE names another file.
  const std::string named = Drovik::RequestedTracePath({});
  // The yes to a stand-in image is read as Update is pressed.
  m_drum = std::make_unique<Drovik::CDrumUpdate>(
      *this,
      Drovik::DrumTraceSetup{"drovik-os-update", named,
                             Drovik::TraceFolder(&Efra::MIDI::ProcessEnvironment)},
      false);
  if (!named.empty() && !m_drum->HasTrace()) {
    wxLogWarning("Cannot write the trace to %s.", wxString::FromUTF8(named));
  }
  if (!m_drum->Image().IsOk()) {
    SetStatus(m_drum->Image().GetError());
    return;
  }
  // Without its panel (a broken description) the window has nothing to show.
  if (!m_drum->CheckImage() || panel == nullptr) return;

  // A build for testing says so where the user reads, until the drum's own
  // version is there to read instead.
  if (Drovik::Firmware::IsStandInImage()) {
    m_statusLine->SetStandInNote(
        "This program carries a stand-in OS image for testing, not the drum maker's OS.");
  }
  SetStatus(CPortChooser::SelectPortsText());
  m_chooser = std::make_unique<CPortChooser>(static_cast<CPortChooser::IOwner&>(*this), *m_drum);
  m_chooser->Begin();
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(panel, 1, 0, 0);
  SetSizerAndFit(sizer);
  Centre(wxBOTH);
}

// The drum's update goes first, the watch on it before its engine; the
// chooser, with its probe, after it.
CImageTransferFrame::~CImageTransferFrame() {
  m_drum.reset();
  m_chooser.reset();
}

void CImageTransferFrame::ShowPortStatus(const wxString& text) {
  SetStatus(text);
}

void CImageTransferFrame::PortsChanging() {
  ShowPortsButton();
}

// The drum on its new ports is read, not updated: Update waits until it has
// been read.
void CImageTransferFrame::PortsChosen() {
  ShowButton(ButtonRole::kUpdate, false);
}

// The quit question asked meanwhile has no more reason to be: the window
// shows what became of the update instead.
void CImageTransferFrame::OnDrumOutcome(const Drovik::DrumOutcome& outcome) {
  AllowSystemSleep(true);
  const bool failed = outcome.result == Drovik::DrumResult::kFailed;
  if (failed) {
    ShowButton(ButtonRole::kTryAgain, true);
  } else {
    m_statusLine->KeepAsResult();
    ShowButton(ButtonRole::kDone, true);
  }
  ShowPortsButton();
  if (m_question != nullptr) m_question->EndModal(wxID_NO);
  ShowCaption();
  if (failed) Layout();
}

void CImageTransferFrame::OnDrumProgress(int percent) {
  if (m_progressBar != nullptr) m_progressBar->SetValue(percent);
  m_tracker.Percent(percent);
  ShowCaption();
}

void CImageTransferFrame::OnDrumStatus(const wxString& text) {
  SetStatus(text);
}

void CImageTransferFrame::SetStatus(const wxString& text) {
  m_statusLine->Show(text);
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
void CImageTransferFrame::OnDrumFact(Drovik::UpdateFact what, const Drovik::UpdateFacts& facts) {
  m_tracker.Fact(what, facts, Drovik::Clock::Now());
  if (what == Drovik::UpdateFact::kSent || what == Drovik::UpdateFact::kPhase) ShowCaption();
  if (what == Drovik::UpdateFact::kPhase) ShowEstimate(m_estimator.Fact(what, facts), facts.phase);
  if (what != Drovik::UpdateFact::kDrum) return;
  // The drum's own version now says what the stand-in note said meanwhile.
  m_statusLine->SetStandInNote(wxString());
  if (m_role == ButtonRole::kDone) return;
  if (m_drum->Offer() == Drovik::UpdateOffer::kReinstall) {
    SetStatus(wxString::FromUTF8("The drum already runs " + Drovik::VersionText(*facts.image) +
                                 "; Update installs it again."));
  }
}

// A transfer of a minute or less needs no explaining; once the image is
// sent, or the update failed, the length of the transfer is no news.
void CImageTransferFrame::ShowEstimate(const std::optional<Drovik::TransferEstimate>& estimate,
                                       Drovik::UpdatePhase phase) {
  if (estimate && estimate->Long()) {
    m_statusLine->SetEstimateNote(wxString::FromUTF8(Drovik::EstimateText(*estimate)));
  } else if (phase != Drovik::UpdatePhase::kErasing && phase != Drovik::UpdatePhase::kSending) {
    m_statusLine->SetEstimateNote(wxString());
  }
}

void CImageTransferFrame::OnDrumVersion(const wxString& text) {
  if (m_versionText != nullptr) m_versionText->SetLabel(text);
}

// After a verified update the button stays "Done", whatever the drum does
// next: it is the way out, and the result stays readable above it.
void CImageTransferFrame::OnDrumReady(bool ready) {
  if (m_updateButton == nullptr || m_role == ButtonRole::kDone) return;
  m_updateButton->Enable(ready);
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

// An end offered by the button is its default, with the focus: Enter takes it.
void CImageTransferFrame::ShowButton(ButtonRole role, bool offered) {
  m_role = role;
  if (m_updateButton == nullptr) return;
  switch (role) {
    case ButtonRole::kUpdate: m_updateButton->SetLabel("Update"); break;
    case ButtonRole::kTryAgain: m_updateButton->SetLabel("Try Again"); break;
    case ButtonRole::kDone: m_updateButton->SetLabel("Done"); break;
  }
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
  const bool choosing = m_chooser != nullptr && m_chooser->Choosing();
  m_portsButton->Enable(m_role != ButtonRole::kDone && !choosing && !m_drum->IsBusy() &&
                        m_drum->Image().IsOk());
}

void CImageTransferFrame::ChooseOtherPorts() {
  // The button's state says when: it follows the update and the dialog.
  if (m_portsButton == nullptr || !m_portsButton->IsEnabled()) return;
  m_chooser->ChooseNow();
}

// The drum's update says when the question is due, by the yes given
// beforehand as it stands when the button is pressed. The drum may go away
// while the question is open: the button then no longer offers the update.
bool CImageTransferFrame::StandInMayBeWritten() {
  namespace Firmware = Drovik::Firmware;
  m_drum->SetStandInAllowed(
      Firmware::ParseAllowStandIn(std::getenv(Firmware::kAllowStandInVariable)).value_or(false));
  if (m_drum->StandIn() == Drovik::Firmware::StandInWrite::kWrite) return true;
  return ConfirmStandIn() && m_updateButton != nullptr && m_updateButton->IsThisEnabled();
}

// The drum is read again, its ports opened anew first; an update that
// failed starts again once the drum has answered.
void CImageTransferFrame::TryAgain() {
  if (!m_drum->TryAgain()) return;
  m_tracker = Drovik::CUpdateTracker();
  ShowCaption();
  ShowButton(ButtonRole::kUpdate, false);
  ShowPortsButton();
  if (m_drum->ResumesUpdate()) AllowSystemSleep(false);
  if (m_drum->Reconnect()) {
    SetStatus(wxString::Format("Asking %s for its versions...", Drovik::kInstrumentName));
  } else {
    SetStatus(
        wxString::Format("Waiting for the %s MIDI-ports to come back...", Drovik::kInstrumentName));
  }
}

void CImageTransferFrame::OnUpdateButton(wxCommandEvent&) {
  if (m_role == ButtonRole::kDone) {
    Destroy();
    return;
  }
  if (m_role == ButtonRole::kTryAgain) return TryAgain();
  if (!StandInMayBeWritten()) return;
  if (m_updateButton != nullptr) m_updateButton->Disable();
  AllowSystemSleep(false);
  m_tracker = Drovik::CUpdateTracker();
  m_drum->Start(true);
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
  if (!m_drum->IsBusy() || ConfirmQuit() || !event.CanVeto()) {
    Destroy();
    return;
  }
  event.Veto();
}
