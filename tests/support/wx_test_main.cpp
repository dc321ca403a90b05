// GoogleTest main with the toolkit's base initialised, so that events can be
// posted from the driver's threads and processed on the test's thread.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "clock/monotonic_app.h"
#include "tests/support/private_state.h"
#include "tests/support/test_app.h"
#include "update/update_finished.h"

namespace Drovik::Test {
namespace {

int updateFinishedCalls = 0;
int updateFailedCalls = 0;

// Its timers follow the monotonic clock, as the console programs' do.
class CTestApp : public Clock::CMonotonicConsoleApp, public IUpdateFinished {
 public:
  void UpdateFinished() override { ++updateFinishedCalls; }
  void UpdateFailed() override { ++updateFailedCalls; }
};

}  // namespace

int UpdateFinishedCalls() {
  return updateFinishedCalls;
}
int UpdateFailedCalls() {
  return updateFailedCalls;
}

}  // namespace Drovik::Test

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const Drovik::Test::CPrivateStateFolder state;
  wxAppConsole::SetInstance(new Drovik::Test::CTestApp);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return RUN_ALL_TESTS();
}
