// What a user does to the windows, done from a window test: answer the modal
// port dialog when it comes up, choose ports, press buttons, read labels, and
// photograph the screen.
#pragma once

#include <wx/defs.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/clock_on_idle.h"
#include "tests/support/periodic_check.h"

class wxWindow;

namespace Drovik::Test {

// Runs the action on each modal dialog that opens while it lives, once per
// showing, from inside the dialog's own event loop. It looks as a user
// would, on the machine's time, also while a test holds the clock. A driven
// clock waits while a dialog is up that it has not yet answered: the
// program, waiting on the user, has nothing due meanwhile.
class CModalDialogWatcher {
 public:
  explicit CModalDialogWatcher(std::function<void(wxDialog&)> action);

  int Showings() const { return showings_; }

 private:
  void Look();
  bool Answering() const;

  std::function<void(wxDialog&)> action_;
  wxDialog* current_ = nullptr;
  int showings_ = 0;
  bool acting_ = false;
  const CClockHold hold_{[this] { return Answering(); }};
  CPeriodicCheck look_;  // last: looks once the rest is there
};

// Selects the entries of the port dialog's lists; an empty name leaves that
// list as it is.
void SelectPorts(wxDialog& dialog, const wxString& in, const wxString& out);
// The entries of one of the port dialog's lists, by its id.
std::vector<std::string> Entries(wxDialog& dialog, int listId);
// The selected entry of one of those lists; empty without one.
std::string Selected(wxDialog& dialog, int listId);
// A click: the button's event, if the button is enabled; false otherwise.
bool Press(wxWindow& parent, wxWindowID id);
bool Press(wxWindow& parent, const char* xrcName);
std::string Label(wxWindow& parent, const char* xrcName);
// A key as the window's keyboard hook sees it, e.g. 'W' with wxMOD_CONTROL.
void PressKey(wxWindow& window, int key, int modifiers = wxMOD_NONE);
// Lets the windows repaint, then saves the screen as <name>.png among the
// test artifacts in the build tree; false when that failed.
bool SaveScreenshot(const std::string& name);
// The screen as it is shown now, once the windows have repainted; not ok
// when it could not be taken.
wxImage ScreenImage();
// The window, with another one over it when given, cut from the screen and
// saved as <name>.png among the test artifacts: the pictures the README
// shows; false when that failed.
bool SaveWindowPicture(wxWindow& window, const std::string& name, wxWindow* over = nullptr);

}  // namespace Drovik::Test
