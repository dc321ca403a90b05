// The main window: a view of the drum's update. The drum's MIDI ports are
// chosen from it, the update is started with its one button, and it shows
// what the update tells.
#pragma once

#include <wx/dialog.h>

#include <memory>
#include <optional>

#include "app/port_chooser.h"
#include "update/drum_update_observer.h"
#include "update/transfer_estimate.h"
#include "update/update_facts.h"
#include "update/update_tracker.h"

class CStatusLine;
class CUpdateBar;
class wxButton;
class wxStaticText;
namespace Drovik {
class CDrumUpdate;
}

class CImageTransferFrame : public wxDialog,
                            public Drovik::IDrumUpdateObserver,
                            private CPortChooser::IOwner {
 public:
  CImageTransferFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
  ~CImageTransferFrame() override;

  // The status line.
  void OnDrumStatus(const wxString& text) override;
  void OnDrumVersion(const wxString& text) override;
  void OnDrumProgress(int percent) override;
  // The Update button.
  void OnDrumReady(bool ready) override;
  // A drum that runs the OS to install already is told so; the bar's
  // percentage and time left follow the transfer.
  void OnDrumFact(Drovik::UpdateFact what, const Drovik::UpdateFacts& facts) override;
  // Verified, the button reads "Done" and closes the program; failed, the
  // status line says why and the button offers to try again. Either way the
  // machine may sleep again.
  void OnDrumOutcome(const Drovik::DrumOutcome& outcome) override;

  // Where the MIDI system's period comes from, asked as the transfer begins:
  // the system in use, unless a test gives its own.
  void SetPeriodSource(Drovik::CTransferEstimator::PeriodSource source) {
    m_estimator.SetPeriodSource(std::move(source));
  }

 protected:
  // The question before quitting during an update; true to quit.
  virtual bool ConfirmQuit();
  // The question before writing the stand-in image to a drum that may be
  // real; true to write it.
  virtual bool ConfirmStandIn();

 private:
  void SetStatus(const wxString& text);
  void ShowPortStatus(const wxString& text) override;
  void PortsChanging() override;
  void PortsChosen() override;
  bool StandInMayBeWritten();
  void TryAgain();
  // The ports are chosen again at the user's wish, while no update runs.
  void ChooseOtherPorts();
  // The ports may be chosen again while no update runs and none is done.
  void ShowPortsButton();
  // What the Update button does: start the update, try a failed one again,
  // or close the program after a verified one.
  enum class ButtonRole { kUpdate, kTryAgain, kDone };
  // The button's role and label; an offered one is also the default, with
  // the focus.
  void ShowButton(ButtonRole role, bool offered);
  // Closed, and waiting for the toolkit to delete it.
  bool Closing() override;
  void ShowCaption();
  // The note on the transfer's length: the estimate made as the transfer
  // began, kept until the phase leaves the transfer.
  void ShowEstimate(const std::optional<Drovik::TransferEstimate>& estimate,
                    Drovik::UpdatePhase phase);
  void OnUpdateButton(wxCommandEvent& event);
  void OnPortsButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);

  wxStaticText* m_statusText = nullptr;
  wxStaticText* m_versionText = nullptr;
  wxStaticText* m_buildText = nullptr;
  wxStaticText* m_captionText = nullptr;  // the bar's percentage and time left
  CUpdateBar* m_progressBar = nullptr;
  wxButton* m_updateButton = nullptr;
  wxButton* m_portsButton = nullptr;
  ButtonRole m_role = ButtonRole::kUpdate;
  std::unique_ptr<CStatusLine> m_statusLine;
  wxDialog* m_question = nullptr;  // the quit question, while it is open
  Drovik::CUpdateTracker m_tracker;
  Drovik::CTransferEstimator m_estimator;
  std::unique_ptr<Drovik::CDrumUpdate> m_drum;
  std::unique_ptr<CPortChooser> m_chooser;

  wxDECLARE_CLASS(CImageTransferFrame);
  wxDECLARE_EVENT_TABLE();
};
