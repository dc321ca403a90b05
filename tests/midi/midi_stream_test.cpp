// The stream over the virtual backend, on a clock the test drives: the input
// ring, posting, sending.
#include <gtest/gtest.h>

#include <algorithm>

#include "midi/midi_events.h"
#include "tests/support/virtual_drum.h"

namespace Efra::MIDI {
namespace {

using Drovik::Test::PumpFor;
using Drovik::Test::PumpUntil;

// Builds a frame of size bytes with F0 first and F7 last. Body bytes are (seed + i*7) & 0x7F, so
// none has its top bit set. For example, size 4 with seed 0 gives F0 07 0E F7. Different sizes and
// seeds keep frames apart, so a reordering shows.
std::vector<uint8_t> Frame(size_t size, uint8_t seed) {
  std::vector<uint8_t> frame(size);
  for (size_t i = 0; i < size; ++i) frame[i] = static_cast<uint8_t>((seed + i * 7) & 0x7F);
  frame.front() = 0xF0;
  frame.back() = 0xF7;
  return frame;
}

using MidiStreamTest = Drovik::Test::DrivenVirtualDrumTest;

// Twenty-five frames through a ring of ten buffers means each buffer must be queued again after
// its message is handed on. Each frame is one byte longer than the last.
TEST_F(MidiStreamTest, MessagesBeyondTheRingArriveInOrderAsOneEventEach) {
  auto stream = Open("Drum", "Drum");
  ASSERT_TRUE(stream->HasInput());
  const size_t count = 25;  // the ten buffers of the ring, re-queued twice over
  for (size_t i = 0; i < count; ++i) drum_->SendToHost(Frame(12 + i, static_cast<uint8_t>(i)));
  ASSERT_TRUE(PumpUntil([&] { return recorder_.sysex.size() >= count; }));
  // Keeps pumping after the count is reached, so a duplicate or stray event would show.
  PumpFor(std::chrono::milliseconds(50));
  ASSERT_EQ(recorder_.sysex.size(), count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(recorder_.sysex[i].data, Frame(12 + i, static_cast<uint8_t>(i))) << i;
    EXPECT_TRUE(recorder_.sysex[i].complete);
    EXPECT_EQ(recorder_.sysex[i].id, MidiStreamTest::kEventId);
  }
}

// 3000 bytes against a 2048-byte buffer gives two events, 2048 and 3000 - 2048 = 952 bytes, which
// rejoin into the original.
TEST_F(MidiStreamTest, AMessageLongerThanABufferArrivesInPieces) {
  auto stream = Open("Drum", "");
  const auto message = Frame(3000, 3);
  drum_->SendToHost(message);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.sysex.size() >= 2; }));
  ASSERT_EQ(recorder_.sysex[0].data.size(), 2048u);
  ASSERT_EQ(recorder_.sysex[1].data.size(), 952u);
  std::vector<uint8_t> joined = recorder_.sysex[0].data;
  joined.insert(joined.end(), recorder_.sysex[1].data.begin(), recorder_.sysex[1].data.end());
  EXPECT_EQ(joined, message);
}

// Buffers queued for input when the stream opened must produce no event once it is destroyed. The
// 100 ms leaves time for late arrivals.
TEST_F(MidiStreamTest, DestroyingTheStreamPostsNothingForItsQueuedBuffers) {
  Open("Drum", "Drum").reset();
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(recorder_.sysex.empty());
}

// Streams are destroyed with messages in flight. Any event that still gets posted must carry a
// whole 64-byte frame.
TEST_F(MidiStreamTest, DestroyingTheStreamWhileMessagesArriveIsSafe) {
  for (int round = 0; round < 20; ++round) {
    auto stream = Open("Drum", "Drum");
    for (int i = 0; i < 30; ++i) drum_->SendToHost(Frame(64, static_cast<uint8_t>(i)));
    stream.reset();
  }
  PumpFor(std::chrono::milliseconds(50));
  for (const auto& event : recorder_.sysex) EXPECT_EQ(event.data.size(), 64u);
}

// SysEx from the device must not be posted when there is no input. Waiting for both the wire and
// the done report gives the stray event time to appear.
TEST_F(MidiStreamTest, AStreamWithoutInputNeverPosts) {
  auto stream = Open("", "Drum");
  EXPECT_FALSE(stream->HasInput());
  drum_->SendToHost(Frame(12, 1));
  const auto frame = Frame(20, 2);
  // A positive return is the send's sequence number.
  EXPECT_GT(stream->SendSysEx(CSysEx(frame.data(), 20), nullptr, SentReport::kPost), 0);
  ASSERT_TRUE(PumpUntil([&] { return endpoint_.Received().size() >= 1; }));
  ASSERT_TRUE(PumpUntil([&] { return !recorder_.done.empty(); }));
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(recorder_.sysex.empty());
}

// Without an output, SendSysEx returns -1 and SendSysExWait returns without sending, whether or
// not an input is open.
TEST_F(MidiStreamTest, WithoutOutputNothingIsSent) {
  for (const char* in : {"", "Drum"}) {
    auto stream = Open(in, "");
    const auto frame = Frame(12, 1);
    const CSysEx block(frame.data(), 12);
    EXPECT_EQ(stream->SendSysEx(block, nullptr), -1);
    stream->SendSysExWait(block);
  }
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(recorder_.done.empty());
  EXPECT_TRUE(recorder_.sysex.empty());
  EXPECT_TRUE(endpoint_.Received().empty());
}

// A block without a leading F0 has no data, so both send paths refuse it.
TEST_F(MidiStreamTest, ABlockWithoutDataIsNeverTransmitted) {
  auto stream = Open("Drum", "Drum");
  const uint8_t unframed[] = {0x01, 0x02, 0xF7};
  const CSysEx block(unframed, 3);
  EXPECT_EQ(stream->SendSysEx(block, nullptr), -1);
  stream->SendSysExWait(block);
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(endpoint_.Received().empty());
  EXPECT_TRUE(recorder_.done.empty());
}

// Posting sends are numbered consecutively, and their done events arrive in send order with that
// number and the tag pointer. received[2] is the third frame, size 12 with seed 2.
TEST_F(MidiStreamTest, EachQueuedSendCompletesWithItsNumberAndTag) {
  auto stream = Open("", "Drum");
  int senders[3];
  std::vector<int32_t> sequences;
  for (int i = 0; i < 3; ++i) {
    const auto frame = Frame(10 + static_cast<size_t>(i), static_cast<uint8_t>(i));
    sequences.push_back(stream->SendSysEx(CSysEx(frame.data(), static_cast<int32_t>(frame.size())),
                                          &senders[i], SentReport::kPost));
  }
  EXPECT_EQ(sequences[1], sequences[0] + 1);
  EXPECT_EQ(sequences[2], sequences[1] + 1);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.done.size() >= 3; }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder_.done[static_cast<size_t>(i)].sequence, sequences[static_cast<size_t>(i)]);
    EXPECT_EQ(recorder_.done[static_cast<size_t>(i)].tag, &senders[i]);
  }
  const auto received = endpoint_.Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[2], Frame(12, 2));
}

// The wire is checked with no pumping in between, since the wait returns only after the bytes have
// gone.
TEST_F(MidiStreamTest, SendSysExWaitReturnsOnceSentAndPostsNothing) {
  auto stream = Open("", "Drum");
  const auto frame = Frame(128, 9);
  stream->SendSysExWait(CSysEx(frame.data(), 128));
  const auto received = endpoint_.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], frame);
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(recorder_.done.empty());
}

// A send that reports goes through the output's own thread; one that does not
// goes on the wire at once unless something queued is still to go, or a delay
// fault makes every send wait. Either way the wire sees the sends in order.
TEST_F(MidiStreamTest, SendsLeaveInTheirOrderWithAndWithoutAQueuedSend) {
  const struct {
    const char* name;
    std::chrono::milliseconds delay;
    std::vector<SentReport> reports;
  } cases[] = {
      {"none queued", std::chrono::milliseconds(0), {SentReport::kNone, SentReport::kNone}},
      {"one queued first",
       std::chrono::milliseconds(0),
       {SentReport::kPost, SentReport::kNone, SentReport::kNone, SentReport::kPost,
        SentReport::kNone}},
      {"every send held",
       std::chrono::milliseconds(20),
       {SentReport::kNone, SentReport::kPost, SentReport::kNone}},
  };
  for (const auto& c : cases) {
    // The endpoint and recorder belong to the fixture, so they are cleared for each case.
    endpoint_.Clear();
    recorder_.done.clear();
    // Only the third case sets a nonzero delay.
    drum_->SetFaults({}, {0.0, 0.0, c.delay});
    auto stream = Open("", "Drum");
    std::vector<std::vector<uint8_t>> frames;
    size_t posts = 0;
    for (size_t i = 0; i < c.reports.size(); ++i) {
      frames.push_back(Frame(12 + i, static_cast<uint8_t>(i)));
      EXPECT_GT(stream->SendSysEx(CSysEx(frames.back().data(), static_cast<int32_t>(12 + i)),
                                  nullptr, c.reports[i]),
                0)
          << c.name;
      if (c.reports[i] == SentReport::kPost) ++posts;
    }
    ASSERT_TRUE(PumpUntil([&] { return endpoint_.Received().size() >= c.reports.size(); }))
        << c.name;
    // Exact equality checks both the order and that nothing extra was sent.
    EXPECT_EQ(endpoint_.Received(), frames) << c.name;
    ASSERT_TRUE(PumpUntil([&] { return recorder_.done.size() >= posts; })) << c.name;
    PumpFor(std::chrono::milliseconds(50));
    // The extra pumping gives any kNone send time to post, and the count must still equal the
    // posting sends.
    EXPECT_EQ(recorder_.done.size(), posts) << c.name << ": only the sends that asked report";
  }
}

// With the 20 ms delay the send is still queued when the caller overwrites the body. The wire must
// still see the original bytes, so the queue copies them at SendSysEx.
TEST_F(MidiStreamTest, AQueuedSendKeepsItsOwnCopyOfTheBytes) {
  drum_->SetFaults({}, {0.0, 0.0, std::chrono::milliseconds(20)});
  auto stream = Open("", "Drum");
  auto frame = Frame(16, 4);
  const auto sent = frame;
  stream->SendSysEx(CSysEx(frame.data(), 16), nullptr);
  // Only the body is overwritten, so the block stays framed.
  std::fill(frame.begin() + 1, frame.end() - 1, 0x55);
  ASSERT_TRUE(PumpUntil([&] { return endpoint_.Received().size() >= 1; }));
  EXPECT_EQ(endpoint_.Received()[0], sent);
}

// The handler closes the stream at the first of several messages taken in
// one wake: nothing more is handed on, and nothing of the stream is touched.
TEST_F(MidiStreamTest, AHandlerThatClosesTheStreamEndsWhatItWasHandingOn) {
  // Held in a unique_ptr so the handler can reset it. Five frames make it likely that several are
  // taken in one wake.
  std::unique_ptr<CStream> stream = Open("Drum", "");
  recorder_.onSysEx = [&](const Drovik::Test::RecordedSysEx&) { stream.reset(); };
  for (int i = 0; i < 5; ++i) drum_->SendToHost(Frame(30, static_cast<uint8_t>(i)));
  ASSERT_TRUE(PumpUntil([&] { return stream == nullptr; }));
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(recorder_.sysex.size(), 1u);
  // The handler captures stream by reference, so it is cleared before stream goes out of scope.
  recorder_.onSysEx = nullptr;
}

// A clone is what a handler posts onward; it must own its bytes, since the
// buffer it came from is queued again once the handler returns.
TEST(MidiSysExEvent, AClonedEventOwnsItsBytes) {
  // The event points at buffer without copying. Its clone copies the bytes, so zeroing buffer
  // afterwards leaves the clone with the original frame, its complete flag and id 3.
  std::vector<uint8_t> buffer = Frame(10, 1);
  const CEventSysEx event(3, true, buffer.data(), 10);
  EXPECT_EQ(event.GetData(), buffer.data());
  std::unique_ptr<wxEvent> clone(event.Clone());
  std::fill(buffer.begin(), buffer.end(), 0);
  const auto& copy = static_cast<const CEventSysEx&>(*clone);
  int32_t length = 0;
  const uint8_t* data = copy.GetData(&length);
  ASSERT_EQ(length, 10);
  EXPECT_EQ(std::vector<uint8_t>(data, data + length), Frame(10, 1));
  EXPECT_TRUE(copy.IsComplete());
  EXPECT_EQ(copy.GetId(), 3);
}

// A one-byte and a three-byte message each arrive as a message event in send order, and none as
// SysEx.
TEST_F(MidiStreamTest, ShortMessagesArriveAsMessageEvents) {
  auto stream = Open("Drum", "");
  drum_->SendToHost({0xF8});
  drum_->SendToHost({0x99, 0x26, 0x64});
  drum_->SendToHost({0xFE});
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statuses.size() >= 3; }));
  EXPECT_EQ(recorder_.statuses, (std::vector<uint8_t>{0xF8, 0x99, 0xFE}));
  EXPECT_TRUE(recorder_.sysex.empty());
}

}  // namespace
}  // namespace Efra::MIDI
