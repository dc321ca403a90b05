// A whole update against a drum whose link the input makes hostile, message
// by message (fuzz/hostile_conversation.h says how); a check that does not
// hold stops the program with its reason.
#include <wx/app.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "clock/monotonic_app.h"
#include "fuzz/hostile_conversation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Its timers follow the program's clock, which each run drives.
  wxAppConsole::SetInstance(new Drovik::Clock::CMonotonicConsoleApp);
  static wxInitializer toolkit;
  if (!toolkit.IsOk()) {
    std::fprintf(stderr, "the toolkit did not start\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto outcome = Drovik::Fuzz::RunHostileConversation(data, size);
  // For a look at one input: its outcome, as the run saw it.
  if (std::getenv("DROVIK_HOSTILE_OUTCOME") != nullptr) {
    std::fprintf(stderr, "verified %d failed %d lied %d after %ld ms, %llu turns, %llu messages\n",
                 outcome.verified, outcome.failed, outcome.lied, outcome.virtualMs,
                 static_cast<unsigned long long>(outcome.turns),
                 static_cast<unsigned long long>(outcome.messages));
  }
  if (!outcome.broken.empty()) {
    std::fprintf(stderr, "hostile drum: %s\n", outcome.broken.c_str());
    std::abort();
  }
  return 0;
}
