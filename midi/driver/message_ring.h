// Whole MIDI messages from one producer thread to one consumer thread, with
// neither a lock nor an allocation on the producer's side: a backend may call
// from a realtime audio thread, which must never wait on the consumer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Efra::MIDI::Driver {

class CMessageRing {
 public:
  // capacity: bytes, a power of two, holding each message and its length.
  explicit CMessageRing(size_t capacity = size_t{1} << 18);
  CMessageRing(const CMessageRing&) = delete;
  CMessageRing& operator=(const CMessageRing&) = delete;

  // Producer. False, and the message dropped, when it does not fit: a driver
  // whose buffers are full loses what comes, and the consumer is then far
  // behind anyway.
  bool Push(const uint8_t* data, size_t size);
  // Consumer. The oldest message into message, reusing its storage; false
  // when none waits.
  bool Pop(std::vector<uint8_t>& message);

 private:
  void Write(size_t at, const void* from, size_t size);
  void Read(size_t at, void* to, size_t size) const;

  const size_t mask_;
  std::unique_ptr<uint8_t[]> bytes_;
  // Free-running counts of bytes written and read; each side writes its own.
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace Efra::MIDI::Driver
