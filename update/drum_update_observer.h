// What one drum's update tells whoever shows it: the texts the system shows,
// the bar's percentage, whether Update may be pressed now, the update's
// facts, and how it ended. The window and drovik-update each implement it.
#pragma once

#include <wx/string.h>

#include "update/update_facts.h"

namespace Drovik {

// What the drum, once read, needs.
enum class UpdateOffer {
  kInstall,    // it runs another OS, or one it could not name
  kReinstall,  // it runs the image's OS already: an update writes it again
  kFinish,     // it waits in update mode: an earlier update did not end
};

enum class DrumResult {
  kVerified,  // the drum runs the new OS, its version checked
  kUpToDate,  // it ran the image's OS already, and was left alone
  kFailed,
};

// How one drum's update ended.
struct DrumOutcome {
  DrumResult result = DrumResult::kFailed;
  UpdateFailure failure = UpdateFailure::kNone;  // why, when it failed
  // The text shown as it ended: "Update completed successfully.", or the
  // failure's ("ERROR: ..."); what was shown last when the failure had none.
  wxString text;
};

class IDrumUpdateObserver {
 public:
  // A text for the status line: "Rebooting to update mode...", "ERROR: ...".
  virtual void OnDrumStatus(const wxString& text) = 0;
  // The version of the OS to install: "v1.24".
  virtual void OnDrumVersion(const wxString& text) = 0;
  // The bar, 0 to 100.
  virtual void OnDrumProgress(int percent) = 0;
  // Whether an update may be started now.
  virtual void OnDrumReady(bool ready) = 0;
  // facts holds all of them as they are now, after the change.
  virtual void OnDrumFact(UpdateFact what, const UpdateFacts& facts) = 0;
  // The update is over; told once, after its last fact.
  virtual void OnDrumOutcome(const DrumOutcome& outcome) = 0;

 protected:
  // Whoever tells an observer never owns it.
  ~IDrumUpdateObserver() = default;
};

}  // namespace Drovik
