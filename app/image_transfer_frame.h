// The main window: the drum's MIDI ports are chosen from it, the update is
// started with its one button, and the update logic reports to it.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

#include "connection/drum_probe.h"
#include "update/progress.h"
#include "update/update_facts.h"

class CBinResource;
class CDrumConnection;
class CMIDISetup;
class CPort;
class CUpdateEngine;
class wxButton;
class wxGauge;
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
  // A failed update: the machine may sleep again; the status line says why.
  void UpdateFailed();

  void SetProgress(int percent) override;
  void ShowMessage(const wxString& text) override;
  void SetStatus(const wxString& text) override;
  void SetVersionText(const wxString& text) override;
  void EnableUpdate(bool enable) override;

  // Noted in the trace; a drum that runs the OS to install already is told so.
  void OnUpdateFact(Drovik::UpdateFact what, const Drovik::UpdateFacts& facts) override;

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
  bool StoredPortsListed() const;
  bool StandInMayBeWritten();
  void OnUpdateButton(wxCommandEvent& event);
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
  wxGauge* m_progressBar = nullptr;
  wxButton* m_updateButton = nullptr;
  bool m_done = false;
  std::unique_ptr<CUpdateEngine> m_engine;
  std::unique_ptr<CDrumConnection> m_connection;
  std::unique_ptr<CDrumProbe> m_probe;
  std::vector<DrumPorts> m_found;  // every drum's ports, as the probe found them

  wxDECLARE_CLASS(CImageTransferFrame);
  wxDECLARE_EVENT_TABLE();
};
