// GoogleTest main for window tests: a private X display and the GUI toolkit
// initialised on it. A timer made while a test drives the clock runs on that
// clock.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

#include "clock/clock.h"
#include "clock/clock_timer.h"
#include "tests/support/private_state.h"
#include "tests/support/xvfb_server.h"

namespace Drovik::Test {
namespace {

// The toolkit's timers follow the machine's time, which a test that drives
// the clock does not move: a window's timers made then follow that clock.
// Made before, they stay the toolkit's own, as in the program.
class CGuiTestTraits final : public wxGUIAppTraits {
 public:
  wxTimerImpl* CreateTimerImpl(wxTimer* timer) override {
    if (Clock::DrivenClock() != nullptr) return new Clock::CClockTimer(timer);
    return wxGUIAppTraits::CreateTimerImpl(timer);
  }
};

class CGuiTestApp : public wxApp {
 protected:
  wxAppTraits* CreateTraits() override { return new CGuiTestTraits; }
};

// A toolkit assertion fails the test instead of opening a box.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& message) {
  ADD_FAILURE_AT(file.utf8_str(), line)
      << "toolkit assertion in " << func << ": " << cond << " " << message;
}

}  // namespace

}  // namespace Drovik::Test

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The build lists the tests of each program: that needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const Drovik::Test::CPrivateStateFolder state;
  Drovik::Test::CXvfbServer display;
  if (!display.Ready()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", display.Display().c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to look for
  wxApp::SetInstance(new Drovik::Test::CGuiTestApp);
  if (!wxEntryStart(argc, argv)) return 1;
  // The tests close windows at will; and an error must fail a test, not wait
  // in a modal box.
  wxTheApp->SetExitOnFrameDelete(false);
  wxSetAssertHandler(&Drovik::Test::FailOnAssert);
  delete wxLog::SetActiveTarget(new wxLogStderr);
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}
