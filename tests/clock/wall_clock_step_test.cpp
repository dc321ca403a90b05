// A wall clock set a day forward or back while a time-out is pending: the
// time-out still fires after its own period. The child program's wall clock
// is libfaketime's, read from a file the test rewrites; its monotonic clock
// is real. The toolkit's own console timers, under the same step, fire at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/child_process.h"

namespace Drovik::Test {
namespace {

constexpr int kPeriodMs = 3000;
constexpr double kDay = 86400;

struct Fired {
  long long monotonicMs = -1;
  double wallSeconds = 0;
};

class WallClockStep : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string(LIBFAKETIME).empty()) GTEST_SKIP() << "libfaketime is not installed";
    // libfaketime is preloaded ahead of the sanitizers' runtime in their build.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
  }

  void TearDown() override { std::remove(clockFile_.c_str()); }

  void SetOffset(const std::string& offset) {
    std::ofstream(clockFile_, std::ios::trunc) << offset << "\n";
  }

  // Runs the child, steps its wall clock once the time-out is armed, and
  // reads what it says when the time-out fires.
  Fired Run(const std::string& timers, const std::string& step) {
    SetOffset("+0");
    CChildProcess child(
        WALL_CLOCK_STEP_CHILD, {timers, std::to_string(kPeriodMs)},
        {"LD_PRELOAD=" + std::string(LIBFAKETIME), "FAKETIME_TIMESTAMP_FILE=" + clockFile_,
         "FAKETIME_NO_CACHE=1", "DONT_FAKE_MONOTONIC=1"});
    EXPECT_TRUE(child.Started());
    if (!WaitForOutput(child, "armed\n")) return {};
    SetOffset(step);
    EXPECT_EQ(child.Wait(60), 0) << child.Output();
    Fired fired;
    const std::string output = child.Output();
    const size_t at = output.find("fired after");
    if (at == std::string::npos ||
        std::sscanf(output.c_str() + at, "fired after %lld ms; the wall clock moved %lf s",
                    &fired.monotonicMs, &fired.wallSeconds) != 2) {
      ADD_FAILURE() << output;
    }
    return fired;
  }

  static bool WaitForOutput(const CChildProcess& child, const std::string& text) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child.Output().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > limit) {
        ADD_FAILURE() << "no \"" << text << "\" in: " << child.Output();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  const std::string clockFile_ =
      testing::TempDir() + "wall-clock-" + std::to_string(getpid()) + ".txt";
};

TEST_F(WallClockStep, APendingTimeOutFiresAfterItsOwnPeriod) {
  struct Case {
    const char* step;
    double days;
  };
  for (const Case& c : {Case{"+1d", 1}, Case{"-1d", -1}}) {
    SCOPED_TRACE(c.step);
    const Fired fired = Run("monotonic", c.step);
    // The step happened while the time-out was pending...
    EXPECT_NEAR(fired.wallSeconds, c.days * kDay, 60);
    // ...and the time-out kept its period, to the whole millisecond it is set in.
    EXPECT_GE(fired.monotonicMs, kPeriodMs - 1);
    EXPECT_LT(fired.monotonicMs, kPeriodMs + 30000);
  }
}

// What the monotonic queue is for: the toolkit's scheduler compares its
// deadlines with the wall clock, so the same step fires the time-out at once.
TEST_F(WallClockStep, TheToolkitsOwnConsoleTimersFireEarly) {
  const Fired fired = Run("toolkit", "+1d");
  EXPECT_NEAR(fired.wallSeconds, kDay, 60);
  EXPECT_LT(fired.monotonicMs, kPeriodMs);
}

}  // namespace
}  // namespace Drovik::Test
