// drovik-update's application object: runs one update on a console event
// loop, and is where the engine's word on how the update ended arrives.
#pragma once

#include <wx/app.h>

#include "cli/update_options.h"
#include "update/update_finished.h"

namespace Drovik::Cli {

class CHeadlessUpdate;

class CUpdaterApp : public wxAppConsole, public IUpdateFinished {
 public:
  explicit CUpdaterApp(CUpdateOptions options) : options_(std::move(options)) {}

  // The whole run, after the toolkit is initialised; returns the exit status.
  int Update();
  void UpdateFinished() override;
  void UpdateFailed() override;

 private:
  CUpdateOptions options_;
  CHeadlessUpdate* update_ = nullptr;
};

}  // namespace Drovik::Cli
