// GoogleTest main with the toolkit's base initialised, so that events can be
// posted from the driver's threads and processed on the test's thread.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <functional>
#include <utility>

#include "clock/monotonic_app.h"
#include "tests/support/private_state.h"
#include "tests/support/test_app.h"
#include "update/update_finished.h"

namespace Drovik::Test {
namespace {

int updateFinishedCalls = 0;
int updateFailedCalls = 0;
std::function<void(bool finished)> updateEndHook;

// Its timers follow the monotonic clock, as the console programs' do.
class CTestApp : public Clock::CMonotonicConsoleApp, public IUpdateFinished {
 public:
  void UpdateFinished() override {
    ++updateFinishedCalls;
    if (updateEndHook) updateEndHook(true);
  }
  void UpdateFailed() override {
    ++updateFailedCalls;
    if (updateEndHook) updateEndHook(false);
  }
};

}  // namespace

int UpdateFinishedCalls() {
  return updateFinishedCalls;
}
int UpdateFailedCalls() {
  return updateFailedCalls;
}

void SetUpdateEndHook(std::function<void(bool finished)> hook) {
  updateEndHook = std::move(hook);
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
