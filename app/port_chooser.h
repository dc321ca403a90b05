// How the main window comes by the drum's MIDI ports: the port dialog a
// moment after start, the drum looked for when the stored ports are not
// listed, and the dialog again a little later while there is nothing to
// choose from or the user cancelled it. The stream a choice opens goes to
// the drum's update.
#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

#include "connection/drum_probe.h"

namespace Drovik {
class CDrumUpdate;
}

class CPortChooser : public wxEvtHandler {
 public:
  // What the window does while ports are chosen.
  class IOwner {
   public:
    // A text for the status line.
    virtual void ShowPortStatus(const wxString& text) = 0;
    // The dialog opened or closed, or the drum has new ports: the buttons
    // follow.
    virtual void PortsChanging() = 0;
    // A stream came of the choice: the drum on it is read next.
    virtual void PortsChosen() = 0;
    // The window is going: no dialog may open.
    virtual bool Closing() = 0;

   protected:
    ~IOwner() = default;
  };

  // Neither is owned; both outlive the chooser.
  CPortChooser(IOwner& owner, Drovik::CDrumUpdate& drum);
  ~CPortChooser() override;

  // What the status line says while the ports are to be chosen.
  static wxString SelectPortsText();

  // The dialog opens after the first pause.
  void Begin();
  // The user asks for the dialog now.
  void ChooseNow();
  bool Choosing() const { return choosing_; }

 private:
  void OpenPorts();
  // The MIDI system can be asked for ports and lists some; otherwise the
  // status line says why, and the ports are looked for again later.
  bool PortsToChooseFrom();
  bool StoredPortsListed() const;
  void ChoosePorts();
  void Later();

  IOwner& owner_;
  Drovik::CDrumUpdate& drum_;
  wxTimer timer_;
  std::unique_ptr<CDrumProbe> probe_;
  std::vector<DrumPorts> found_;  // every drum's ports, as the probe found them
  wxString hint_;                 // the port dialog's line at its next showing
  bool connected_ = false;        // a stream was made from the user's choice
  bool choosing_ = false;         // the port dialog is open
  bool portsMissing_ = false;     // the status line says why there are no ports
};
