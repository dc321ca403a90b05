/*
 * Passes an update's end, success or failure, to the application object when it implements
 * IUpdateFinished.
 */
#include "update/update_finished.h"

#include <wx/app.h>

void UpdateFinished() {
  // A null instance or another app type skips the call.
  if (auto* app = dynamic_cast<IUpdateFinished*>(wxAppConsole::GetInstance())) {
    app->UpdateFinished();
  }
}

void UpdateFailed() {
  if (auto* app = dynamic_cast<IUpdateFinished*>(wxAppConsole::GetInstance())) {
    app->UpdateFailed();
  }
}
