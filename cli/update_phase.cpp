#include "cli/update_phase.h"

namespace Drovik::Cli {

const char kCompletedText[] = "Update completed successfully.";

namespace {

struct CPhaseText {
  const char* text;
  UpdatePhase phase;
};

// In the order an update shows them. The drum asked for its version again
// after the final reboot is what verifies it, so the wait for that reboot
// counts as verifying.
const CPhaseText kPhaseTexts[] = {
    {"Rebooting to update mode...", UpdatePhase::kRebooting},
    {"Freeing space...", UpdatePhase::kErasing},
    {"Sending update...", UpdatePhase::kSending},
    {"Restarting...", UpdatePhase::kRestarting},
    {"Waiting for reboot to complete...", UpdatePhase::kVerifying},
    {kCompletedText, UpdatePhase::kDone},
};

}  // namespace

const char* PhaseName(UpdatePhase phase) {
  switch (phase) {
    case UpdatePhase::kConnecting: return "connecting";
    case UpdatePhase::kRebooting: return "rebooting";
    case UpdatePhase::kErasing: return "erasing";
    case UpdatePhase::kSending: return "sending";
    case UpdatePhase::kRestarting: return "restarting";
    case UpdatePhase::kVerifying: return "verifying";
    case UpdatePhase::kDone: return "done";
  }
  return "?";
}

UpdatePhase PhaseAfter(UpdatePhase current, const std::string& text) {
  for (const CPhaseText& step : kPhaseTexts) {
    if (text == step.text) return step.phase;
  }
  return current;
}

}  // namespace Drovik::Cli
