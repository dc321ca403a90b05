// The input port on its own: messages handed over by a backend's thread wait
// in the ring until the owner takes them, and a reset or a close in between.
#include <poll.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "midi/driver/input_port.h"
#include "midi/driver/message_ring.h"

namespace Efra::MIDI::Driver {
namespace {

class CRecordingSink : public IMIDIIn {
 public:
  void OnOpen() override { ++opened; }
  void OnClose() override { ++closed; }
  void OnData(uint8_t status, uint8_t, uint8_t, uint32_t) override { statuses.push_back(status); }
  void OnMoreData(uint8_t, uint8_t, uint8_t, uint32_t) override {}
  void OnError(uint8_t, uint8_t, uint8_t, uint32_t) override {}
  void OnLongData(BufferHeader* header, uint32_t) override {
    returned.emplace_back(header->data, header->data + header->bytesRecorded);
  }
  void OnLongError(BufferHeader*, uint32_t) override {}

  int opened = 0, closed = 0;
  std::vector<uint8_t> statuses;
  std::vector<std::vector<uint8_t>> returned;
};

struct Buffer {
  explicit Buffer(uint32_t size) : bytes(size) {
    header.data = bytes.data();
    header.bufferLength = size;
  }
  std::vector<uint8_t> bytes;
  BufferHeader header;
};

class InputPortTest : public testing::Test {
 protected:
  void Queue(size_t count, uint32_t size = 16) {
    for (size_t i = 0; i < count; ++i) {
      buffers_.push_back(std::make_unique<Buffer>(size));
      ASSERT_EQ(port_.Prepare(&buffers_.back()->header), kOk);
      ASSERT_EQ(port_.AddBuffer(&buffers_.back()->header), kOk);
    }
  }
  void Deliver(const std::vector<uint8_t>& message) {
    port_.Deliver(message.data(), message.size());
  }
  size_t TakeAll() {
    port_.TakeWake();
    size_t taken = 0;
    while (port_.TakeNext()) ++taken;
    return taken;
  }

  CRecordingSink sink_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  CInputPort port_{&sink_};
};

TEST_F(InputPortTest, MessagesWaitForTheOwnerAndAWakeSaysSo) {
  Queue(4);
  port_.Start();
  pollfd ready{port_.WakeFd(), POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 0), 0) << "nothing waits yet";
  Deliver({0xF0, 0x01, 0xF7});
  Deliver({0x90, 0x26, 0x40});
  EXPECT_TRUE(sink_.returned.empty()) << "nothing is handed on before the owner takes it";
  EXPECT_EQ(poll(&ready, 1, 0), 1);
  EXPECT_EQ(TakeAll(), 2u);
  EXPECT_EQ(poll(&ready, 1, 0), 0) << "the wake is taken";
  EXPECT_EQ(sink_.returned, (std::vector<std::vector<uint8_t>>{{0xF0, 0x01, 0xF7}}));
  EXPECT_EQ(sink_.statuses, std::vector<uint8_t>{0x90});
}

// What arrived before a reset and is taken after it belongs to a stopped
// input: it is dropped, and the reset returned every buffer empty.
TEST_F(InputPortTest, MessagesTakenAfterAResetAreDropped) {
  Queue(3);
  port_.Start();
  Deliver({0xF0, 0x02, 0xF7});
  port_.Reset();
  EXPECT_EQ(sink_.returned, std::vector<std::vector<uint8_t>>(3)) << "returned empty";
  EXPECT_EQ(port_.QueuedBuffers(), 0u);
  EXPECT_EQ(TakeAll(), 1u);
  EXPECT_EQ(sink_.returned.size(), 3u);
}

TEST_F(InputPortTest, ASysExLongerThanTheBuffersLeftLosesItsRest) {
  Queue(2, 4);
  port_.Start();
  Deliver({0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7});
  TakeAll();
  EXPECT_EQ(sink_.returned, (std::vector<std::vector<uint8_t>>{{0xF0, 1, 2, 3}, {4, 5, 6, 7}}));
}

TEST_F(InputPortTest, OpeningAndClosingAreToldOnce) {
  CRecordingSink sink;
  {
    CInputPort port(&sink);
    port.Attach(nullptr);
    EXPECT_EQ(sink.opened, 1);
    EXPECT_EQ(sink.closed, 0);
  }
  EXPECT_EQ(sink.closed, 1);
}

// A producer on another thread while the owner takes: every message arrives
// once, whole and in order, through many wraps of a small ring.
// The owner takes the wake, then every message waiting, while the backend's
// thread goes on delivering: however the two interleave, a message that
// arrives is always followed by a wake or taken with an earlier one; none
// waits unannounced. Short bursts empty the ring often, so the owner takes a
// wake many thousand times while messages keep coming.
TEST_F(InputPortTest, NoMessageWaitsWithoutAWakeWhileTheOwnerTakesThem) {
  port_.Start();
  constexpr size_t kMessages = 200000;
  std::thread backend([this] {
    for (size_t i = 0; i < kMessages; ++i) {
      Deliver({0x90, static_cast<uint8_t>(i & 0x7F), 0x40});
      if (i % 3 == 0) std::this_thread::yield();
    }
  });
  size_t taken = 0;
  pollfd ready{port_.WakeFd(), POLLIN, 0};
  // Each wait bounds only a failure: a lost wake leaves a message for good.
  while (taken < kMessages && poll(&ready, 1, 5000) == 1) taken += TakeAll();
  backend.join();
  EXPECT_EQ(taken, kMessages) << "a message waited with no wake to say so";
  EXPECT_EQ(sink_.statuses.size(), taken);
}

TEST(MessageRing, OneProducerAndOneConsumerKeepEveryMessageInOrder) {
  CMessageRing ring(256);
  constexpr int kCount = 20000;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      const uint8_t size = static_cast<uint8_t>(1 + i % 40);
      std::vector<uint8_t> message(size, static_cast<uint8_t>(i));
      while (!ring.Push(message.data(), message.size())) std::this_thread::yield();
    }
  });
  std::vector<uint8_t> message;
  for (int i = 0; i < kCount; ++i) {
    while (!ring.Pop(message)) std::this_thread::yield();
    ASSERT_EQ(message,
              std::vector<uint8_t>(static_cast<size_t>(1 + i % 40), static_cast<uint8_t>(i)))
        << i;
  }
  producer.join();
  EXPECT_FALSE(ring.Pop(message));
}

TEST(MessageRing, AMessageThatDoesNotFitIsRefusedAndTheRestStays) {
  CMessageRing ring(64);
  const std::vector<uint8_t> small(20, 1), large(61, 2);
  EXPECT_TRUE(ring.Push(small.data(), small.size()));
  EXPECT_FALSE(ring.Push(large.data(), large.size())) << "4 bytes of length + 61 > 40 free";
  EXPECT_TRUE(ring.Push(small.data(), small.size()));
  std::vector<uint8_t> message;
  EXPECT_TRUE(ring.Pop(message));
  EXPECT_EQ(message, small);
  EXPECT_TRUE(ring.Pop(message));
  EXPECT_EQ(message, small);
  EXPECT_FALSE(ring.Pop(message));
}

}  // namespace
}  // namespace Efra::MIDI::Driver
