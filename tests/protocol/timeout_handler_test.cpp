// The one-shot time-out, driven by a real event loop.
#include <gtest/gtest.h>

#include <chrono>

#include "protocol/timeout_handler.h"
#include "tests/support/event_recorder.h"

namespace Efra::Port {
namespace {

using Clock = std::chrono::steady_clock;
using Drovik::Test::PumpFor;
using Drovik::Test::PumpUntil;

// Time-outs are set in whole milliseconds, and a timer may round its deadline
// to one: no expiry is measured finer than that.
constexpr auto kGranularity = std::chrono::milliseconds(1);

class CCountingTimeout : public CTimeoutHandler {
 public:
  void OnTimeout() override {
    ++count;
    last = Clock::now();
  }
  int count = 0;
  Clock::time_point last;
};

TEST(TimeoutHandler, ExpiresOnceAfterItsPeriod) {
  CCountingTimeout timeout;
  const auto start = Clock::now();
  EXPECT_TRUE(timeout.StartTimeout(30));
  ASSERT_TRUE(PumpUntil([&] { return timeout.count > 0; }));
  EXPECT_GE(timeout.last - start, std::chrono::milliseconds(30) - kGranularity);
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(timeout.count, 1);
}

TEST(TimeoutHandler, StoppedInTimeItNeverExpires) {
  CCountingTimeout timeout;
  timeout.StartTimeout(50);
  timeout.StopTimeout();
  timeout.StopTimeout();  // stopping an idle time-out does nothing
  PumpFor(std::chrono::milliseconds(150));
  EXPECT_EQ(timeout.count, 0);
}

TEST(TimeoutHandler, ARestartReplacesThePeriod) {
  CCountingTimeout timeout;
  timeout.StartTimeout(20);
  const auto restart = Clock::now();
  timeout.StartTimeout(120);
  ASSERT_TRUE(PumpUntil([&] { return timeout.count > 0; }));
  EXPECT_GE(timeout.last - restart, std::chrono::milliseconds(120) - kGranularity);
  PumpFor(std::chrono::milliseconds(150));
  EXPECT_EQ(timeout.count, 1);
}

}  // namespace
}  // namespace Efra::Port
