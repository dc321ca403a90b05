// The send counter is global to the program, so this test runs alone in its
// own process, where it can see the very first number.
#include <gtest/gtest.h>

#include "midi/driver/virtual_driver.h"
#include "midi/midi_stream.h"
#include "tests/support/event_recorder.h"

namespace Efra::MIDI {
namespace {

TEST(MidiSequence, SendsAreNumberedFromOneAcrossStreams) {
  auto driver = std::make_shared<Driver::CVirtualDriver>();
  driver->AddDevice("A");
  driver->AddDevice("B");
  Driver::UseDriver(driver);
  Drovik::Test::CEventRecorder first, second;
  auto a = CreateStream({"", "A"}, &first, 1);
  auto b = CreateStream({"", "B"}, &second, 2);
  const uint8_t frame[] = {0xF0, 0x01, 0xF7};
  int tagA, tagB;
  EXPECT_EQ(a->SendSysEx(CSysEx(frame, 3), &tagA, SentReport::kPost), 1);
  EXPECT_EQ(b->SendSysEx(CSysEx(frame, 3), &tagB, SentReport::kPost), 2);
  EXPECT_EQ(a->SendSysEx(CSysEx(frame, 3), &tagA, SentReport::kPost), 3);
  ASSERT_TRUE(
      Drovik::Test::PumpUntil([&] { return first.done.size() == 2 && second.done.size() == 1; }));
  EXPECT_EQ(first.done[0].sequence, 1);
  EXPECT_EQ(first.done[0].tag, &tagA);
  EXPECT_EQ(second.done[0].sequence, 2);
  EXPECT_EQ(second.done[0].tag, &tagB);
  EXPECT_EQ(first.done[1].sequence, 3);
  a.reset();
  b.reset();
  Driver::UseDriver(nullptr);
}

}  // namespace
}  // namespace Efra::MIDI
