/*
 * Drives the program's windows from window tests as a user would. A watcher checks every 10 ms for
 * a newly shown modal dialog and runs its action once per showing, keeping a driven clock held
 * until that dialog is answered. Free functions pick list entries, fire button and key events
 * straight into the windows' handlers and read labels. Screen pictures come from one whole-screen
 * capture taken by /usr/bin/import, clipped to the screen's bounds.
 */
#include "tests/app/window_driver.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/xrc/xmlres.h>

#include "app/dlg_midi_base.h"
#include "tests/support/child_process.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace Drovik::Test {

using Efra::MIDI::CDlgMIDIBase;

// hold_ is declared before look_, so it is built first and Answering can be asked before the first
// look; the periodic check then calls Look every 10 ms.
CModalDialogWatcher::CModalDialogWatcher(std::function<void(wxDialog&)> action)
    : action_(std::move(action)), look_([this] { Look(); }, std::chrono::milliseconds(10)) {}

namespace {

// The innermost modal dialog shown, if any.
wxDialog* ShownModal() {
  wxDialog* modal = nullptr;
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = wxDynamicCast(window, wxDialog);
    // Each later match replaces an earlier one, so with nested modals the one last in the
    // top-level list wins.
    if (dialog != nullptr && dialog->IsModal() && dialog->IsShown()) modal = dialog;
  }
  return modal;
}

}  // namespace

bool CModalDialogWatcher::Answering() const {
  // While the action runs, the hold stays on even if the dialog has already closed.
  if (acting_) return true;
  wxDialog* const modal = ShownModal();
  // A dialog not yet taken as current_ holds the clock until Look reaches it; one already answered
  // but still shown does not.
  return modal != nullptr && modal != current_;
}

void CModalDialogWatcher::Look() {
  wxDialog* const modal = ShownModal();
  if (modal == nullptr || modal == current_) {
    // Forgetting the dialog once none is shown lets the same dialog, shown again, count as a new
    // showing.
    if (modal == nullptr) current_ = nullptr;
    return;
  }
  current_ = modal;
  ++showings_;
  // acting_ keeps Answering true for as long as the action runs.
  acting_ = true;
  action_(*modal);
  acting_ = false;
  // Answered: the next dialog is another showing, even one made at the same
  // address before the next look, as a driven clock can make it.
  if (!modal->IsShown()) current_ = nullptr;
}

void SelectPorts(wxDialog& dialog, const wxString& in, const wxString& out) {
  const std::pair<wxWindowID, wxString> choices[] = {{CDlgMIDIBase::ID_LIST_IN, in},
                                                     {CDlgMIDIBase::ID_LIST_OUT, out}};
  for (const auto& [id, name] : choices) {
    auto* list = wxDynamicCast(dialog.FindWindow(id), wxListBox);
    // A missing list is skipped; a name not among the entries leaves the selection unchanged.
    if (list != nullptr && !name.empty()) list->SetStringSelection(name);
  }
}

std::vector<std::string> Entries(wxDialog& dialog, int listId) {
  std::vector<std::string> entries;
  if (auto* list = wxDynamicCast(dialog.FindWindow(listId), wxListBox)) {
    for (const wxString& entry : list->GetStrings()) entries.push_back(entry.utf8_string());
  }
  return entries;
}

bool Press(wxWindow& parent, wxWindowID id) {
  auto* button = wxDynamicCast(parent.FindWindow(id), wxButton);
  // A disabled button gets no event, just as a click on it would do nothing.
  if (button == nullptr || !button->IsEnabled()) return false;
  wxCommandEvent click(wxEVT_BUTTON, id);
  // Handlers that read the event's object see the button itself.
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
  return true;
}

bool Press(wxWindow& parent, const char* xrcName) {
  return Press(parent, XRCID(xrcName));
}

std::string Selected(wxDialog& dialog, int listId) {
  auto* list = wxDynamicCast(dialog.FindWindow(listId), wxListBox);
  return list == nullptr ? std::string() : list->GetStringSelection().utf8_string();
}

std::string Label(wxWindow& parent, const char* xrcName) {
  wxWindow* control = parent.FindWindow(XRCID(xrcName));
  return control == nullptr ? std::string("<missing>") : control->GetLabel().utf8_string();
}

void PressKey(wxWindow& window, int key, int modifiers) {
  wxKeyEvent press(wxEVT_CHAR_HOOK);
  press.SetEventObject(&window);
  press.m_keyCode = key;
  press.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
  press.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
  press.SetAltDown((modifiers & wxMOD_ALT) != 0);
  // Sent through the window's own handler chain, so hooks bound on that window see it; nothing
  // passes through the system's keyboard.
  window.GetEventHandler()->ProcessEvent(press);
}

namespace {

// Also called from inside a modal dialog's loop, where the test's own loop
// cannot run again: the toolkit's yield repaints from wherever it is called.
bool CaptureScreen(const std::string& path) {
  // A fixed 300 ms of yielding, rather than waiting until idle, gives the windows time to repaint.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
  wxFileName::Mkdir(DROVIK_ARTIFACT_DIR, 0755, wxPATH_MKDIR_FULL);
  CChildProcess import("/usr/bin/import", {"-window", "root", path});
  // Success only when the wait on the child gives 0; any other result reads as false.
  return import.Wait(60) == 0;
}

}  // namespace

bool SaveScreenshot(const std::string& name) {
  return CaptureScreen(DROVIK_ARTIFACT_DIR "/" + name + ".png");
}

// The window test programs run side by side and share the artifact folder:
// each reads the screen through a file of its own.
wxImage ScreenImage() {
  const std::string path = DROVIK_ARTIFACT_DIR "/screen-" + std::to_string(getpid()) + ".png";
  if (!CaptureScreen(path)) return wxImage();
  // The PNG handler is added only on the first capture that finds none registered.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxImage screen(path, wxBITMAP_TYPE_PNG);
  // The file goes even when loading failed; the caller checks IsOk.
  std::remove(path.c_str());
  return screen;
}

bool SaveWindowPicture(wxWindow& window, const std::string& name, wxWindow* over) {
  const wxImage screen = ScreenImage();
  if (!screen.IsOk()) return false;
  wxRect area = window.GetScreenRect();
  if (over != nullptr) area.Union(over->GetScreenRect());
  // Clipped to the screen: a window at x = -50 and 200 wide keeps columns 0 to 149; an area wholly
  // off screen leaves an empty rectangle and no file.
  const wxRect shown = area.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
  return !shown.IsEmpty() && screen.GetSubImage(shown).SaveFile(
                                 DROVIK_ARTIFACT_DIR "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

}  // namespace Drovik::Test
