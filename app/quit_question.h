// The question before quitting during an update. Quitting then leaves the
// drum without a working OS, so the question says so, names its answers by
// what they do, and keeps updating unless the user clearly chooses to stop:
// Enter and Escape both keep updating.
#pragma once

#include <wx/dialog.h>

class CQuitQuestion : public wxDialog {
 public:
  // The answers, as ShowModal returns them.
  enum { ID_KEEP_UPDATING = wxID_NO, ID_STOP_AND_QUIT = wxID_YES };

  explicit CQuitQuestion(wxWindow* parent);
};
