#include "app/midi_setup.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dlg_midi.h"
#include "midi/driver/midi_driver.h"
#include "midi/printable_name.h"

using Efra::MIDI::CMIDISettings;

namespace {

// A port name may hold any bytes; the line shows them readably.
wxString Shown(const std::string& name) {
  return wxString::FromUTF8(Efra::MIDI::PrintableName(name));
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Why a side of the stream stayed closed: the device went away while the
// dialog was open, or the system refused it (taken by another program).
wxString ClosedSide(bool input, const std::string& name) {
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  const bool listed = Listed(input ? driver.InputNames() : driver.OutputNames(), name);
  if (input) {
    return wxString::Format(listed ? _("The MIDI in \"%s\" could not be opened.")
                                   : _("The MIDI in \"%s\" is no longer there."),
                            Shown(name));
  }
  return wxString::Format(listed ? _("The MIDI out \"%s\" could not be opened.")
                                 : _("The MIDI out \"%s\" is no longer there."),
                          Shown(name));
}

}  // namespace

CMIDISetup* CMIDISetup::Instance() {
  static CMIDISetup setup;
  return &setup;
}

std::unique_ptr<Efra::MIDI::CStream> CMIDISetup::SelectStream(wxEvtHandler* receiver, int id) {
  CPortRequest request;
  return SelectStream(receiver, id, request);
}

std::unique_ptr<Efra::MIDI::CStream> CMIDISetup::SelectStream(wxEvtHandler* receiver, int id,
                                                              CPortRequest& request) {
  request.problem.clear();
  CDlgMIDI dialog(wxTheApp->GetTopWindow(), 10000, _("MIDI Interfaces"), wxDefaultPosition,
                  wxSize(400, 200), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  CMIDISettings stored;
  stored.Load();
  if (request.found != nullptr) {
    stored.InName = request.found->InName;
    stored.OutName = request.found->OutName;
  }
  dialog.SetSettings(stored);
  dialog.SetHint(request.hint);
  {
    // A stored name missing from a list only leaves it without a selection;
    // the toolkit would report the failed transfer in a box of its own.
    wxLogNull quiet;
    if (dialog.ShowModal() != wxID_OK) return nullptr;
  }

  CMIDISettings& chosen = request.chosen;
  dialog.GetSettings(chosen);
  // The updater needs both directions: a side switched off, or one that
  // stayed closed, is no connection to the drum, and is not remembered.
  if (chosen.InName == Efra::MIDI::kDisabledPort || chosen.OutName == Efra::MIDI::kDisabledPort) {
    request.problem = wxString::Format(
        _("\"%s\" opens no port: choose the drum's MIDI in and out."), Efra::MIDI::kDisabledPort);
    return nullptr;
  }
  if (request.beforeOpening) request.beforeOpening();
  auto stream = Efra::MIDI::CreateStream(chosen, receiver, id);
  if (!stream || !stream->HasInput()) {
    request.problem = ClosedSide(true, chosen.InName);
    return nullptr;
  }
  if (!stream->HasOutput()) {
    request.problem = ClosedSide(false, chosen.OutName);
    return nullptr;
  }
  chosen.Save();
  return stream;
}
