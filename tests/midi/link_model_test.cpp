// The virtual backend's timed links: the timetables of a 5-pin cable and of
// USB-MIDI worked out on paper, and messages over a timed link never arriving
// sooner than the timetable allows. Timings through the driver are only ever
// bounded from below: a busy machine makes them later, never earlier.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "clock/virtual_clock.h"
#include "midi/driver/link_model.h"
#include "tests/support/virtual_drum.h"

namespace Efra::MIDI {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using Driver::CLinkTimetable;
using Driver::LinkModel;
using Driver::UsbBusBytes;
using Drovik::Test::PumpUntil;

constexpr uint8_t kSysEx = 0xF0;

CLinkTimetable::Duration At(int64_t us) {
  return microseconds(us);
}

// In microseconds, so that a failure shows a number.
int64_t Us(CLinkTimetable::Duration time) {
  return std::chrono::duration_cast<microseconds>(time).count();
}

TEST(LinkTimetableTest, AnInstantLinkTakesNoTime) {
  CLinkTimetable link;
  EXPECT_EQ(Us(link.Book(At(1234), kSysEx, 128)), 1234);
}

TEST(LinkTimetableTest, AFivePinCableTakes320MicrosecondsAByteAndOneMessageAtATime) {
  CLinkTimetable cable(LinkModel::kFivePin);
  EXPECT_EQ(Us(cable.Book(At(0), kSysEx, 10)), 3200);
  // Handed over while the first is still on the cable: it follows it.
  EXPECT_EQ(Us(cable.Book(At(1000), kSysEx, 5)), 4800);
  // Handed over once the cable is free: it starts at once.
  EXPECT_EQ(Us(cable.Book(At(10000), 0x90, 3)), 10960);
}

TEST(LinkTimetableTest, UsbCarriesThreeSysExBytesInEachFourBytePacket) {
  EXPECT_EQ(UsbBusBytes(kSysEx, 128), 172u);
  EXPECT_EQ(UsbBusBytes(kSysEx, 12), 16u);
  EXPECT_EQ(UsbBusBytes(kSysEx, 3), 4u);
  EXPECT_EQ(UsbBusBytes(0x12, 4), 8u) << "the rest of a SysEx message";
  EXPECT_EQ(UsbBusBytes(0x90, 3), 4u) << "a note: one packet";
  EXPECT_EQ(UsbBusBytes(0xF8, 1), 4u) << "a clock: one packet";
}

TEST(LinkTimetableTest, UsbMessagesLeaveWithTheNextFrameAndArriveAtItsStart) {
  CLinkTimetable bus(LinkModel::kUsbFullSpeed);
  EXPECT_EQ(Us(bus.Book(At(300), kSysEx, 12)), 1000);
  // A frame that has started is on the bus already.
  EXPECT_EQ(Us(bus.Book(At(2000), kSysEx, 12)), 3000);
  EXPECT_EQ(Us(bus.Book(At(2999), kSysEx, 12)), 3000) << "sharing frame 3";
  EXPECT_EQ(Us(bus.Book(At(3000), kSysEx, 12)), 4000);
}

TEST(LinkTimetableTest, UsbFramesCarry64BytesSharedInOrder) {
  CLinkTimetable bus(LinkModel::kUsbFullSpeed);
  // 172 bytes: 64 in frame 1, 64 in frame 2, 44 in frame 3.
  EXPECT_EQ(Us(bus.Book(At(100), kSysEx, 128)), 3000);
  // 16 and 4 more bytes fill frame 3; the next packet needs frame 4.
  EXPECT_EQ(Us(bus.Book(At(200), kSysEx, 12)), 3000);
  EXPECT_EQ(Us(bus.Book(At(300), kSysEx, 3)), 3000);
  EXPECT_EQ(Us(bus.Book(At(400), 0x90, 3)), 4000);
  // Frames before the one under way are gone: a late message starts afresh.
  EXPECT_EQ(Us(bus.Book(At(9500), kSysEx, 128)), 12000);
}

// Keeps when each message reached the far end; with echo set, sends each back;
// takes hold over each.
class CTimedEndpoint : public Driver::IVirtualEndpoint {
 public:
  void OnHostMessage(const std::vector<uint8_t>& message) override {
    const auto now = Clock::now();
    if (echo) echo->SendToHost(message);
    std::this_thread::sleep_for(hold);
    std::lock_guard<std::mutex> lock(mutex_);
    arrivals_.push_back(now);
    arrived_.notify_all();
  }

  std::vector<Clock::time_point> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return arrivals_.size() >= count; });
    return arrivals_;
  }

  Driver::CVirtualDevice* echo = nullptr;
  milliseconds hold{0};

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Clock::time_point> arrivals_;
};

class TimedLinkTest : public Drovik::Test::VirtualDrumTest {
 protected:
  void SetUp() override {
    VirtualDrumTest::SetUp();
    drum_->SetEndpoint(&far_);
    recorder_.onSysEx = [this](const Drovik::Test::RecordedSysEx&) {
      arrivals_.push_back(Drovik::Clock::Now());
    };
  }
  // The endpoint goes before the device: no delivery may reach it after.
  void TearDown() override {
    drum_->SetEndpoint(nullptr);
    drum_->SetLinkModel(LinkModel::kInstant);
    VirtualDrumTest::TearDown();
  }

  static std::vector<uint8_t> SysEx(size_t size, uint8_t mark = 0) {
    std::vector<uint8_t> message(size, mark);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
  }

  CTimedEndpoint far_;
  std::vector<Clock::time_point> arrivals_;  // at the host, as its events are handled
};

TEST_F(TimedLinkTest, OnAFivePinCableAMessageTakesItsBytesTime) {
  drum_->SetLinkModel(LinkModel::kFivePin);
  auto stream = Open("Drum", "Drum");
  const auto message = SysEx(100);
  const auto sent = Clock::now();
  stream->SendSysEx(CSysEx(message.data(), static_cast<int32_t>(message.size())), nullptr);
  const auto arrivals = far_.WaitFor(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_GE(arrivals[0] - sent, microseconds(320 * 100));
}

TEST_F(TimedLinkTest, OnAFivePinCableMessagesOneWayFollowEachOther) {
  drum_->SetLinkModel(LinkModel::kFivePin);
  auto stream = Open("Drum", "Drum");
  const auto sent = Clock::now();
  for (uint8_t i = 0; i < 3; ++i) drum_->SendToHost(SysEx(20, i));
  ASSERT_TRUE(PumpUntil([&] { return arrivals_.size() >= 3; }));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(arrivals_[i] - sent, microseconds(320 * 20 * (i + 1))) << "message " << i;
    EXPECT_EQ(recorder_.sysex[i].data, SysEx(20, static_cast<uint8_t>(i)));
  }
}

TEST_F(TimedLinkTest, OverUsbAnAnswerLeavesWithTheFrameAfterItsRequestArrived) {
  drum_->SetLinkModel(LinkModel::kUsbFullSpeed);
  far_.echo = drum_.get();
  auto stream = Open("Drum", "Drum");
  // Three frames there (172 bytes), three frames back.
  const auto message = SysEx(128);
  const auto sent = Clock::now();
  stream->SendSysEx(CSysEx(message.data(), static_cast<int32_t>(message.size())), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !arrivals_.empty(); }));
  EXPECT_GE(arrivals_[0] - sent, milliseconds(5));
  EXPECT_EQ(recorder_.sysex[0].data, message);
}

TEST_F(TimedLinkTest, OverUsbTheSeventeenthPacketWaitsForTheNextFrame) {
  drum_->SetLinkModel(LinkModel::kUsbFullSpeed);
  auto stream = Open("Drum", "Drum");
  const auto sent = Clock::now();
  for (uint8_t i = 0; i < 17; ++i) drum_->SendToHost({0xF0, i, 0xF7});
  ASSERT_TRUE(PumpUntil([&] { return arrivals_.size() >= 17; }));
  EXPECT_GE(arrivals_[16] - sent, milliseconds(1));
  for (uint8_t i = 0; i < 17; ++i) EXPECT_EQ(recorder_.sysex[i].data[1], i) << "in order";
}

TEST_F(TimedLinkTest, BackToInstantAMessageIsThereOnceSent) {
  drum_->SetLinkModel(LinkModel::kFivePin);
  drum_->SetLinkModel(LinkModel::kInstant);
  drum_->SetEndpoint(&endpoint_);
  auto stream = Open("Drum", "Drum");
  const auto message = SysEx(100);
  stream->SendSysExWait(CSysEx(message.data(), static_cast<int32_t>(message.size())));
  EXPECT_EQ(endpoint_.Received().size(), 1u);
}

// The message takes almost a second on the cable: the device is gone long
// before it could arrive, and the pump lasts until well after.
TEST_F(TimedLinkTest, AMessageOnTheWireWhenTheDeviceGoesIsLost) {
  drum_->SetLinkModel(LinkModel::kFivePin);
  auto stream = Open("Drum", "Drum");
  drum_->SendToHost(SysEx(3000));
  driver_->RemoveDevice(drum_);
  Drovik::Test::PumpFor(milliseconds(1500));
  EXPECT_TRUE(recorder_.sysex.empty());
}

TEST_F(TimedLinkTest, TheLinkCountsWhatCrossedEachWayAfterItsFaults) {
  Driver::LinkFaults split;
  split.splitAt = 4;
  drum_->SetFaults(split, Driver::LinkFaults{});
  drum_->SetLinkModel(LinkModel::kUsbFullSpeed);
  auto stream = Open("Drum", "Drum");
  drum_->SendToHost(SysEx(10));
  const auto message = SysEx(7);
  stream->SendSysEx(CSysEx(message.data(), static_cast<int32_t>(message.size())), nullptr);
  stream->SendSysEx(CSysEx(message.data(), static_cast<int32_t>(message.size())), nullptr);
  far_.WaitFor(2);
  const auto traffic = drum_->Traffic();
  EXPECT_EQ(traffic.toHost.messages, 2u) << "cut in two";
  EXPECT_EQ(traffic.toHost.bytes, 10u);
  EXPECT_EQ(traffic.fromHost.messages, 2u);
  EXPECT_EQ(traffic.fromHost.bytes, 14u);
}

// Cut in two, the pieces are on the wire together, the second 10 bytes
// (3.2 ms) behind the first; the far end takes 100 ms over each, so the
// second is handed on late by nearly all of that. Nearly: on a loaded machine
// the second piece may go on the wire a few milliseconds after the first,
// which moves its due time on as much; half the hold still shows that
// lateness is counted, where none counted would read about zero.
TEST_F(TimedLinkTest, TheLinkTellsHowLateItsThreadHandedMessagesOn) {
  Driver::LinkFaults split;
  split.splitAt = 10;
  drum_->SetFaults(Driver::LinkFaults{}, split);
  drum_->SetLinkModel(LinkModel::kFivePin);
  far_.hold = milliseconds(100);
  auto stream = Open("Drum", "Drum");
  const auto message = SysEx(20);
  stream->SendSysEx(CSysEx(message.data(), static_cast<int32_t>(message.size())), nullptr);
  ASSERT_TRUE(PumpUntil(
      [&] { return drum_->Traffic().fromHost.punctuality.delivering >= milliseconds(200); }));
  EXPECT_GE(drum_->Traffic().fromHost.punctuality.late, milliseconds(50));
}

// On a driven clock a link has no thread of its own: each message reaches the
// host exactly when the timetable says, to the microsecond.
TEST_F(TimedLinkTest, OnADrivenClockEachMessageArrivesExactlyOnItsTimetable) {
  struct Case {
    const char* name;
    LinkModel model;
    size_t size;
    uint8_t count;
  };
  for (const Case& c : {Case{"5-pin", LinkModel::kFivePin, 20, 3},
                        Case{"USB, a frame's worth and one more", LinkModel::kUsbFullSpeed, 3, 17},
                        Case{"USB, long messages", LinkModel::kUsbFullSpeed, 200, 4}}) {
    SCOPED_TRACE(c.name);
    Drovik::Clock::CVirtualClock clock;
    const Drovik::Clock::CUseClock use(clock);
    arrivals_.clear();
    recorder_.sysex.clear();
    drum_->SetLinkModel(c.model);
    auto stream = Open("Drum", "Drum");
    const auto sent = Drovik::Clock::Now();
    for (uint8_t i = 0; i < c.count; ++i) drum_->SendToHost(SysEx(c.size, i));
    ASSERT_TRUE(PumpUntil([&] { return arrivals_.size() >= c.count; }));
    CLinkTimetable timetable(c.model);
    for (uint8_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(Us(arrivals_[i] - sent), Us(timetable.Book(At(0), kSysEx, c.size))) << int(i);
      EXPECT_EQ(recorder_.sysex[i].data[1], i) << "in order";
    }
    stream.reset();
    drum_->SetLinkModel(LinkModel::kInstant);
  }
}

}  // namespace
}  // namespace Efra::MIDI
