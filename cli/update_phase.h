// Where an update stands, as its texts tell it: the engine and the transfer
// announce every step in words, and the console and the JSON lines name it.
#pragma once

#include <string>

namespace Drovik::Cli {

enum class UpdatePhase {
  kConnecting,
  kRebooting,
  kErasing,
  kSending,
  kRestarting,
  kVerifying,
  kDone
};

// The engine's last word on an update that worked.
extern const char kCompletedText[];

// The phase's name as shown: "connecting", "sending" and so on.
const char* PhaseName(UpdatePhase phase);

// The phase after text is shown in phase current: a text that opens a step
// moves on to it, any other leaves the phase as it was.
UpdatePhase PhaseAfter(UpdatePhase current, const std::string& text);

}  // namespace Drovik::Cli
