// The one-shot time-out, driven by a real event loop on a clock the test
// drives: its deadlines are exact.
#include <gtest/gtest.h>

#include <chrono>

#include "clock/virtual_clock.h"
#include "protocol/timeout_handler.h"
#include "tests/support/event_recorder.h"

namespace Efra::Port {
namespace {

using Drovik::Test::PumpFor;
using Drovik::Test::PumpUntil;

// Counts expiries and notes the virtual clock's time at the last one, so a test can check the
// exact deadline and that the time-out fires only once.
class CCountingTimeout : public CTimeoutHandler {
 public:
  void OnTimeout() override {
    ++count;
    last = Drovik::Clock::Now();
  }
  int count = 0;
  Drovik::Clock::Time last;
};

// Members are built in declaration order: the clock exists before CUseClock puts it in force and
// is still alive when that is undone. While a test runs, Now() and the pump helpers use it.
class TimeoutHandler : public testing::Test {
 protected:
  Drovik::Clock::CVirtualClock clock_;
  const Drovik::Clock::CUseClock useClock_{clock_};
};

TEST_F(TimeoutHandler, ExpiresOnceAfterItsPeriod) {
  CCountingTimeout timeout;
  const auto start = Drovik::Clock::Now();
  EXPECT_TRUE(timeout.StartTimeout(30));
  ASSERT_TRUE(PumpUntil([&] { return timeout.count > 0; }));
  // The virtual clock moves only as the pump drives it, so the expiry lands exactly 30 ms after
  // the start.
  EXPECT_EQ(timeout.last - start, std::chrono::milliseconds(30));
  // A further 100 ms covers more than three more periods, so a time-out that rearmed itself would
  // have raised the count.
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(timeout.count, 1);
}

TEST_F(TimeoutHandler, StoppedInTimeItNeverExpires) {
  CCountingTimeout timeout;
  timeout.StartTimeout(50);
  timeout.StopTimeout();
  timeout.StopTimeout();  // stopping an idle time-out does nothing
  PumpFor(std::chrono::milliseconds(150));
  EXPECT_EQ(timeout.count, 0);
}

TEST_F(TimeoutHandler, ARestartReplacesThePeriod) {
  CCountingTimeout timeout;
  timeout.StartTimeout(20);
  PumpFor(std::chrono::milliseconds(10));
  const auto restart = Drovik::Clock::Now();
  // Restarted at 10 ms with 120 ms, it fires at 130 ms instead of 20 ms. The period is measured
  // from the restart, not from the first start.
  timeout.StartTimeout(120);
  ASSERT_TRUE(PumpUntil([&] { return timeout.count > 0; }));
  EXPECT_EQ(timeout.last - restart, std::chrono::milliseconds(120));
  PumpFor(std::chrono::milliseconds(150));
  EXPECT_EQ(timeout.count, 1);
}

}  // namespace
}  // namespace Efra::Port
