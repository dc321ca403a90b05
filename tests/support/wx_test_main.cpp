// GoogleTest main with the toolkit's base initialised, so that events can be
// posted from the driver's threads and processed on the test's thread.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "clock/monotonic_app.h"
#include "tests/support/private_state.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const Drovik::Test::CPrivateStateFolder state;
  // Its timers follow the monotonic clock, as the console programs' do.
  wxAppConsole::SetInstance(new Drovik::Clock::CMonotonicConsoleApp);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return RUN_ALL_TESTS();
}
