// The main window's description and artwork, built into the program.
#pragma once

#include <wx/iconbndl.h>

namespace Drovik::App {

// Registers the description and the logo in the in-memory file system, with
// the handlers they need, and loads the description. Safe to call again.
bool LoadWindowDescription();

// The program's icon at every size it is drawn in.
wxIconBundle ProgramIcons();

}  // namespace Drovik::App
