// The main window: the drum's MIDI ports are chosen from it, the update is
// started with its one button, and the update logic reports to it.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <optional>
#include <vector>

#include "connection/drum_probe.h"
#include "update/progress.h"
#include "update/transfer_estimate.h"
#include "update/update_facts.h"
#include "update/update_tracker.h"

class CBinResource;
class CDrumConnection;
class CMIDISetup;
class CPort;
class CUpdateBar;
class CUpdateEngine;
class wxButton;
class wxStaticText;
namespace Drovik {
class CKeptTrace;
}

class CImageTransferFrame : public wxDialog, public IProgress, public Drovik::IUpdateObserver {
 public:
  CImageTransferFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
  ~CImageTransferFrame() override;

  // A verified update: the button now reads "Done" and closes the program.
  void UpdateFinished();
  // A failed update: the machine may sleep again; the status line says why,
  // and the button offers to try again.
  void UpdateFailed();

  void SetProgress(int percent) override;
  void ShowMessage(const wxString& text) override;
  void SetStatus(const wxString& text) override;
  void SetVersionText(const wxString& text) override;
  void EnableUpdate(bool enable) override;

  // Noted in the trace; a drum that runs the OS to install already is told
  // so; the bar's percentage and time left follow the transfer.
  void OnUpdateFact(Drovik::UpdateFact what, const Drovik::UpdateFacts& facts) override;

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
  // Writes the wire trace: kept for support, or where DROVIK_TRACE says.
  void FollowInTrace();
  void OpenPorts();
  void ChoosePorts();
  // The MIDI system can be asked for ports and lists some; otherwise the
  // status line says why, and the ports are looked for again later.
  bool PortsToChooseFrom();
  bool StoredPortsListed() const;
  bool StandInMayBeWritten();
  void TryAgain();
  // The ports are chosen again at the user's wish, while no update runs.
  void ChooseOtherPorts();
  // The ports may be chosen again while no update runs and none is done.
  void ShowPortsButton();
  // The Update button's label; an offered one is also the default, with the
  // focus.
  void ShowButton(const wxString& label, bool offered);
  // Closed, and waiting for the toolkit to delete it.
  bool Closing();
  // The status line: its text wrapped to the bar's width, the window
  // following its height.
  void ShowStatus(const wxString& text);
  void ShowCaption();
  // The note on the transfer's length: the estimate made as the transfer
  // began, kept until the phase leaves the transfer.
  void ShowEstimate(const std::optional<Drovik::TransferEstimate>& estimate,
                    Drovik::UpdatePhase phase);
  void OnUpdateButton(wxCommandEvent& event);
  void OnPortsButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnTimer(wxTimerEvent& event);

  wxTimer m_timer;
  CMIDISetup* m_setup = nullptr;
  std::unique_ptr<CBinResource> m_image;
  std::unique_ptr<Drovik::CKeptTrace> m_trace;  // outlives the port that writes to it
  std::unique_ptr<CPort> m_port;
  wxStaticText* m_statusText = nullptr;
  wxStaticText* m_versionText = nullptr;
  wxStaticText* m_buildText = nullptr;
  wxStaticText* m_captionText = nullptr;  // the bar's percentage and time left
  CUpdateBar* m_progressBar = nullptr;
  wxButton* m_updateButton = nullptr;
  wxButton* m_portsButton = nullptr;
  bool m_done = false;
  bool m_failed = false;           // the button reads "Try Again"
  bool m_connected = false;        // a stream was made from the user's choice
  bool m_choosing = false;         // the port dialog is open
  bool m_portsMissing = false;     // the status line says why there are no ports
  wxString m_status;               // the status line's text, as last told
  wxString m_result;               // "Update completed successfully.", which stays
  wxString m_standInNote;          // said under the status until the drum is read
  wxString m_estimateNote;         // how long a long transfer takes, said while it runs
  wxString m_hint;                 // the port dialog's line at its next showing
  wxDialog* m_question = nullptr;  // the quit question, while it is open
  Drovik::CUpdateTracker m_tracker;
  Drovik::CTransferEstimator m_estimator;
  std::unique_ptr<CUpdateEngine> m_engine;
  std::unique_ptr<CDrumConnection> m_connection;
  std::unique_ptr<CDrumProbe> m_probe;
  std::vector<DrumPorts> m_found;  // every drum's ports, as the probe found them

  wxDECLARE_CLASS(CImageTransferFrame);
  wxDECLARE_EVENT_TABLE();
};
