// The virtual backend's link faults, seen through a stream, and its devices
// unplugged for good or for a while, on a clock the test drives.
#include <gtest/gtest.h>

#include "midi/driver/link_faults.h"
#include "tests/support/virtual_drum.h"

namespace Efra::MIDI {
namespace {

using Drovik::Test::PumpFor;
using Drovik::Test::PumpUntil;

// A nine-byte SysEx frame, opening with 0xF0 and closing with 0xF7; the tests never interpret its
// inner bytes. Split at 4 it gives pieces of 4 and 5 bytes.
const std::vector<uint8_t> kFrame = {0xF0, 0x55, 0x00, 0x1A, 0x07, 0x00, 0x01, 0x22, 0xF7};

using VirtualLinkTest = Drovik::Test::DrivenVirtualDrumTest;

TEST_F(VirtualLinkTest, DroppedMessagesNeverArriveInEitherDirection) {
  Driver::LinkFaults drop;
  drop.dropRate = 1.0;
  // The first LinkFaults covers what the device sends the host and the second what the host sends
  // the device, as the corrupt and delay tests show by faulting only the first.
  drum_->SetFaults(drop, drop);
  auto stream = Open("Drum", "Drum");
  drum_->SendToHost(kFrame);
  stream->SendSysExWait(CSysEx(kFrame.data(), static_cast<int32_t>(kFrame.size())));
  // SendSysExWait has already finished the host-to-device side; pumping 100 ms gives the
  // device-to-host frame time to arrive if it were not dropped.
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(recorder_.sysex.empty());
  EXPECT_TRUE(endpoint_.Received().empty());
}

TEST_F(VirtualLinkTest, ACorruptedMessageKeepsItsFramingAndDiffersInOneBit) {
  Driver::LinkFaults corrupt;
  corrupt.corruptRate = 1.0;
  drum_->SetFaults(corrupt, Driver::LinkFaults{});
  auto stream = Open("Drum", "Drum");
  drum_->SendToHost(kFrame);
  ASSERT_TRUE(PumpUntil([&] { return !recorder_.sysex.empty(); }));
  const auto& got = recorder_.sysex[0].data;
  ASSERT_EQ(got.size(), kFrame.size());
  EXPECT_EQ(got.front(), 0xF0);
  EXPECT_EQ(got.back(), 0xF7);
  int bits = 0;
  // XOR leaves a set bit wherever the bytes differ and __builtin_popcount counts them, so the sum
  // over the frame must be exactly 1, with the framing bytes checked above untouched.
  for (size_t i = 0; i < got.size(); ++i) bits += __builtin_popcount(got[i] ^ kFrame[i]);
  EXPECT_EQ(bits, 1);
}

TEST_F(VirtualLinkTest, ASplitMessageArrivesAsTwoPieces) {
  Driver::LinkFaults split;
  split.splitAt = 4;
  drum_->SetFaults(split, split);
  auto stream = Open("Drum", "Drum");
  drum_->SendToHost(kFrame);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.sysex.size() >= 2; }));
  EXPECT_EQ(recorder_.sysex[0].data, std::vector<uint8_t>(kFrame.begin(), kFrame.begin() + 4));
  EXPECT_EQ(recorder_.sysex[1].data, std::vector<uint8_t>(kFrame.begin() + 4, kFrame.end()));

  // Checked without pumping: when SendSysExWait returns, the endpoint already holds both pieces.
  stream->SendSysExWait(CSysEx(kFrame.data(), static_cast<int32_t>(kFrame.size())));
  const auto received = endpoint_.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].size(), 4u);
  EXPECT_EQ(received[1].size(), kFrame.size() - 4);
}

TEST_F(VirtualLinkTest, ADelayedMessageArrivesLateButInOrder) {
  Driver::LinkFaults slow;
  slow.delay = std::chrono::milliseconds(150);
  drum_->SetFaults(slow, Driver::LinkFaults{});
  auto stream = Open("Drum", "Drum");
  const auto start = Drovik::Clock::Now();
  // Five three-byte frames sent at one instant, each carrying its index as the middle byte.
  for (uint8_t i = 0; i < 5; ++i) drum_->SendToHost({0xF0, i, 0xF7});
  ASSERT_TRUE(PumpUntil([&] { return recorder_.sysex.size() >= 5; }));
  // All five arrive together after a single 150 ms delay on the driven clock, not one delay after
  // another.
  EXPECT_EQ(Drovik::Clock::Now() - start, std::chrono::milliseconds(150));
  for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(recorder_.sysex[i].data[1], i);
}

TEST_F(VirtualLinkTest, AnEndpointCanBeDetachedWhileTheHostSends) {
  auto stream = Open("Drum", "Drum");
  // Sending with no endpoint attached must not fail, and it delivers nothing.
  drum_->SetEndpoint(nullptr);
  stream->SendSysExWait(CSysEx(kFrame.data(), static_cast<int32_t>(kFrame.size())));
  EXPECT_TRUE(endpoint_.Received().empty());
}

TEST_F(VirtualLinkTest, ARemovedDeviceCarriesNothingAndItsOpenPortsStayHarmless) {
  // A second device keeps the name lists non-empty, so they show that only the drum left them.
  driver_->AddDevice("Other");
  auto stream = Open("Drum", "Drum");
  driver_->RemoveDevice(drum_);
  EXPECT_EQ(driver_->InputNames(), std::vector<std::string>{"Other"});
  EXPECT_EQ(driver_->OutputNames(), std::vector<std::string>{"Other"});
  EXPECT_FALSE(drum_->HostInputOpen());

  drum_->SendToHost(kFrame);
  stream->SendSysExWait(CSysEx(kFrame.data(), static_cast<int32_t>(kFrame.size())));
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(recorder_.sysex.empty());
  EXPECT_TRUE(endpoint_.Received().empty());

  // Opening by the old name after removal finds neither port.
  auto again = Open("Drum", "Drum");
  EXPECT_FALSE(again->HasInput() || again->HasOutput());
  // The first stream is closed only after its device is gone, exercising that order.
  stream.reset();
}

TEST_F(VirtualLinkTest, AVanishedDeviceComesBackRenamedWithItsEndpointAndFaults) {
  Driver::LinkFaults split;
  split.splitAt = 4;
  drum_->SetFaults(split, split);
  auto before = Open("Drum", "Drum");
  // The ports leave the lists at once and come back after 100 ms under the new name; the same
  // device object is renamed, so drum_ still refers to it.
  driver_->Vanish(drum_, std::chrono::milliseconds(100), "Drum 2");
  EXPECT_TRUE(driver_->InputNames().empty());
  EXPECT_TRUE(driver_->OutputNames().empty());
  ASSERT_TRUE(PumpUntil([&] { return !driver_->InputNames().empty(); }));
  EXPECT_EQ(driver_->InputNames(), std::vector<std::string>{"Drum 2"});
  EXPECT_EQ(driver_->OutputNames(), std::vector<std::string>{"Drum 2"});
  EXPECT_EQ(drum_->Name(), "Drum 2");

  // The ports opened before are still claimed by nobody: the host opens anew.
  Drovik::Test::CEventRecorder back;
  // A fresh stream under the new name, with its own recorder so that deliveries to the old stream
  // can be told apart.
  auto after = CreateStream({"Drum 2", "Drum 2"}, &back, kEventId);
  ASSERT_TRUE(after->HasInput() && after->HasOutput());
  before->SendSysExWait(CSysEx(kFrame.data(), static_cast<int32_t>(kFrame.size())));
  EXPECT_TRUE(endpoint_.Received().empty()) << "sent on a port of the old plugging";
  drum_->SendToHost(kFrame);
  // Two pieces, since the split fault set before the vanish still applies after the return.
  ASSERT_TRUE(PumpUntil([&] { return back.sysex.size() >= 2; }));
  EXPECT_EQ(back.sysex[0].data, std::vector<uint8_t>(kFrame.begin(), kFrame.begin() + 4));
  EXPECT_TRUE(recorder_.sysex.empty()) << "delivered to a port of the old plugging";
  after->SendSysExWait(CSysEx(kFrame.data(), static_cast<int32_t>(kFrame.size())));
  // Two pieces again, host to device, for the same reason.
  EXPECT_EQ(endpoint_.Received().size(), 2u);

  // Closing the old ports gives back nothing of the new plugging's.
  before.reset();
  // The new stream still holds the ports, so opening them a third time fails; this shows that
  // closing before did not release them.
  auto third = CreateStream({"Drum 2", "Drum 2"}, &back, kEventId);
  EXPECT_FALSE(third->HasInput() || third->HasOutput());
}

TEST_F(VirtualLinkTest, OnlyTheLastVanishOrRemovalDecidesTheReturn) {
  driver_->Vanish(drum_, std::chrono::milliseconds(20), "Drum A");
  // The second Vanish replaces the first: nothing returns as "Drum A" at 20 ms, and the return
  // waits for "Drum B".
  driver_->Vanish(drum_, std::chrono::milliseconds(150), "Drum B");
  ASSERT_TRUE(PumpUntil([&] { return !driver_->InputNames().empty(); }));
  EXPECT_EQ(driver_->InputNames(), std::vector<std::string>{"Drum B"});

  driver_->Vanish(drum_, std::chrono::milliseconds(20), "Drum C");
  // Removal after a pending Vanish cancels the return; the name stays "Drum B" because a rename
  // only happens on return.
  driver_->RemoveDevice(drum_);
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(driver_->InputNames().empty());
  EXPECT_EQ(drum_->Name(), "Drum B");
}

// A driver of its own, destroyed while a Vanish is pending; the device outlives it through its
// shared_ptr.
TEST_F(VirtualLinkTest, ADriverDestroyedFirstBringsNothingBack) {
  auto driver = std::make_shared<Driver::CVirtualDriver>();
  auto device = driver->AddDevice("Gone", &endpoint_);
  driver->Vanish(device, std::chrono::milliseconds(50), "Back");
  driver.reset();
  PumpFor(std::chrono::milliseconds(200));
  // Nothing came back, so the rename never happened.
  EXPECT_EQ(device->Name(), "Gone");
}

}  // namespace
}  // namespace Efra::MIDI
