// The watch on an open device's ports, over the virtual backend: devices
// removed, added back, and vanishing for a while under another name; on a
// clock the test drives.
#include "midi/port_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clock/virtual_clock.h"
#include "midi/driver/virtual_driver.h"
#include "tests/support/event_recorder.h"

namespace Efra::MIDI {
namespace {

using Drovik::Test::PumpFor;
using Drovik::Test::PumpUntil;

// Poll interval handed to every CPortWatch here; waits are written as multiples of it, so
// PumpFor(kInterval * 5) lets several polls pass on the driven clock.
constexpr std::chrono::milliseconds kInterval(10);

// Logs each callback as a word, in call order, so a test can compare the whole sequence at once;
// onChange, when set, runs inside the callback after the word is logged.
class CRecordingSink : public IPortWatchSink {
 public:
  void OnPortsGone() override {
    changes.push_back("gone");
    if (onChange) onChange();
  }
  void OnPortsBack() override {
    changes.push_back("back");
    if (onChange) onChange();
  }

  std::vector<std::string> changes;
  std::function<void()> onChange;
};

class PortWatchTest : public testing::Test {
 protected:
  // The driver is installed before the devices are added, and every watch is built after SetUp, so
  // a watch finds both "Drum In" and "Drum Out" listed from its first poll.
  void SetUp() override {
    Driver::UseDriver(driver_);
    in_ = driver_->AddDevice("Drum In");
    out_ = driver_->AddDevice("Drum Out");
  }
  // Uninstalls the driver so that no later test reaches this fixture's devices.
  void TearDown() override { Driver::UseDriver(nullptr); }

  // Pumps until the sink has seen count changes, then a few more polls, so
  // that a change reported twice would show.
  bool WaitForChanges(size_t count) {
    // The result only says whether count was reached; the extra pumping afterwards gives a
    // duplicate report time to land, where the callers' equality checks on the whole log would
    // catch it.
    const bool reached = PumpUntil([&] { return sink_.changes.size() >= count; });
    PumpFor(kInterval * 5);
    return reached;
  }

  // First: everything after it runs on it, and goes before it.
  Drovik::Clock::CVirtualClock clock_;
  const Drovik::Clock::CUseClock useClock_{clock_};
  std::shared_ptr<Driver::CVirtualDriver> driver_ = std::make_shared<Driver::CVirtualDriver>();
  // Reassigned whenever a device is added back, since AddDevice hands out a new device each time.
  std::shared_ptr<Driver::CVirtualDevice> in_, out_;
  CRecordingSink sink_;
};

TEST_F(PortWatchTest, ReportsEachDisappearanceAndReturnOnce) {
  CPortWatch watch(&sink_, nullptr, kInterval);
  watch.Watch("Drum In", "Drum Out");
  PumpFor(kInterval * 5);
  EXPECT_TRUE(sink_.changes.empty()) << "both ports are listed";
  EXPECT_FALSE(watch.Gone());

  // Removing just one of the two ports is enough for a "gone".
  driver_->RemoveDevice(out_);
  ASSERT_TRUE(WaitForChanges(1));
  EXPECT_TRUE(watch.Gone());

  out_ = driver_->AddDevice("Drum Out");
  ASSERT_TRUE(WaitForChanges(2));
  EXPECT_FALSE(watch.Gone());

  driver_->RemoveDevice(in_);
  ASSERT_TRUE(WaitForChanges(3));
  EXPECT_EQ(sink_.changes, (std::vector<std::string>{"gone", "back", "gone"}));
}

TEST_F(PortWatchTest, IsBackOnlyWhenBothPortsAreListed) {
  CPortWatch watch(&sink_, nullptr, kInterval);
  watch.Watch("Drum In", "Drum Out");
  driver_->RemoveDevice(in_);
  driver_->RemoveDevice(out_);
  ASSERT_TRUE(WaitForChanges(1));
  in_ = driver_->AddDevice("Drum In");
  // Only the input is back, so several polls pass without a "back".
  PumpFor(kInterval * 5);
  EXPECT_EQ(sink_.changes, std::vector<std::string>{"gone"}) << "the output is still missing";
  out_ = driver_->AddDevice("Drum Out");
  ASSERT_TRUE(WaitForChanges(2));
  EXPECT_EQ(sink_.changes, (std::vector<std::string>{"gone", "back"}));
}

TEST_F(PortWatchTest, PortsNotListedWhenWatchingBeginsAreReportedGone) {
  CPortWatch watch(&sink_, nullptr, kInterval);
  // "Drum Out 2" is never added, so the first poll reports "gone" although nothing was ever seen
  // listed.
  watch.Watch("Drum In", "Drum Out 2");
  ASSERT_TRUE(WaitForChanges(1));
  EXPECT_EQ(sink_.changes, std::vector<std::string>{"gone"});
  EXPECT_TRUE(watch.Gone());
}

// A device that restarts may come back under another number; the owner's
// name rule decides whether that is the same device.
TEST_F(PortWatchTest, TheOwnersRuleDecidesWhatCountsAsListed) {
  // A prefix match: rfind(wanted, 0) only finds wanted at position 0, so "Drum 2" counts for
  // "Drum", and so would "Drum In".
  const auto sameStem = [](const std::vector<std::string>& names, const std::string& wanted) {
    for (const auto& name : names) {
      if (name.rfind(wanted, 0) == 0) return true;
    }
    return false;
  };
  auto drum = driver_->AddDevice("Drum");
  CPortWatch watch(&sink_, sameStem, kInterval);
  watch.Watch("Drum", "Drum");
  // Both other devices go, since under this rule their names would keep "Drum" listed and hide the
  // vanishing.
  driver_->RemoveDevice(in_);
  driver_->RemoveDevice(out_);
  // The device leaves both lists for 100 ms and returns as "Drum 2", a name that exact matching
  // would never accept.
  driver_->Vanish(drum, std::chrono::milliseconds(100), "Drum 2");
  ASSERT_TRUE(WaitForChanges(2));
  EXPECT_EQ(sink_.changes, (std::vector<std::string>{"gone", "back"}));
  EXPECT_EQ(driver_->InputNames(), std::vector<std::string>{"Drum 2"});
}

TEST_F(PortWatchTest, PollsOnlyWhileWatching) {
  int polls = 0;
  // Counts every call of the rule as one poll; the match itself is exact.
  const auto counting = [&](const std::vector<std::string>& names, const std::string& wanted) {
    ++polls;
    return std::find(names.begin(), names.end(), wanted) != names.end();
  };
  CPortWatch watch(&sink_, counting, kInterval);
  PumpFor(kInterval * 5);
  EXPECT_EQ(polls, 0) << "before Watch";

  watch.Watch("Drum In", "Drum Out");
  ASSERT_TRUE(PumpUntil([&] { return polls > 0; }));
  driver_->RemoveDevice(in_);
  ASSERT_TRUE(WaitForChanges(1));
  watch.Stop();
  // Stop clears the gone state, though the input is still missing.
  EXPECT_FALSE(watch.Gone());
  const int stopped = polls;
  in_ = driver_->AddDevice("Drum In");
  PumpFor(kInterval * 5);
  EXPECT_EQ(polls, stopped) << "after Stop";
  EXPECT_EQ(sink_.changes, std::vector<std::string>{"gone"});

  // Watching anew starts from a clean state: both ports are listed, so no "back" comes before the
  // second "gone".
  watch.Watch("Drum In", "Drum Out");
  driver_->RemoveDevice(out_);
  ASSERT_TRUE(WaitForChanges(2));
  EXPECT_EQ(sink_.changes, (std::vector<std::string>{"gone", "gone"}));
}

TEST_F(PortWatchTest, TheSinkMayStopTheWatchWhenTold) {
  CPortWatch watch(&sink_, nullptr, kInterval);
  // The sink stops the watch from inside OnPortsGone; the input's later return must then bring no
  // "back".
  sink_.onChange = [&] { watch.Stop(); };
  watch.Watch("Drum In", "Drum Out");
  driver_->RemoveDevice(in_);
  ASSERT_TRUE(WaitForChanges(1));
  in_ = driver_->AddDevice("Drum In");
  PumpFor(kInterval * 5);
  EXPECT_EQ(sink_.changes, std::vector<std::string>{"gone"});
}

}  // namespace
}  // namespace Efra::MIDI
