/*
 * A byte ring that passes whole messages from one pushing thread to one popping thread. Each
 * message is stored as a 4-byte length followed by its bytes. head_ and tail_ are running byte
 * counts that are never wrapped, and only the mask maps them into the buffer.
 */
#include "midi/driver/message_ring.h"

#include <algorithm>
#include <cstring>

namespace Efra::MIDI::Driver {
namespace {

using Length = uint32_t;

}  // namespace

// The mask maps positions correctly only when capacity is a power of two.
CMessageRing::CMessageRing(size_t capacity)
    : mask_(capacity - 1), bytes_(std::make_unique<uint8_t[]>(capacity)) {}

bool CMessageRing::Push(const uint8_t* data, size_t size) {
  const size_t head = head_.load(std::memory_order_relaxed);
  const size_t tail = tail_.load(std::memory_order_acquire);
  // The counts are unsigned, so head minus tail gives the bytes in use even after they overflow.
  // With capacity 16 and 10 bytes in use, 6 are free.
  const size_t free = mask_ + 1 - (head - tail);
  // A message either fits whole with its length or is refused, so a full ring never holds a
  // partial message.
  if (size > UINT32_MAX || sizeof(Length) + size > free) return false;
  const auto length = static_cast<Length>(size);
  Write(head, &length, sizeof length);
  Write(head + sizeof length, data, size);
  // The release store publishes the bytes written above before Pop's acquire load can see the new
  // head.
  head_.store(head + sizeof length + size, std::memory_order_release);
  return true;
}

bool CMessageRing::Pop(std::vector<uint8_t>& message) {
  const size_t tail = tail_.load(std::memory_order_relaxed);
  const size_t head = head_.load(std::memory_order_acquire);
  if (head == tail) return false;
  Length length = 0;
  Read(tail, &length, sizeof length);
  // resize keeps the vector's storage when it is already large enough, so a reused vector avoids a
  // new allocation.
  message.resize(length);
  Read(tail + sizeof length, message.data(), length);
  tail_.store(tail + sizeof length + length, std::memory_order_release);
  return true;
}

void CMessageRing::Write(size_t at, const void* from, size_t size) {
  const size_t start = at & mask_;
  // With capacity 16, writing 4 bytes at position 14 copies 2 bytes to the end of the buffer and
  // the other 2 to its start.
  const size_t first = std::min(size, mask_ + 1 - start);
  if (first > 0) std::memcpy(bytes_.get() + start, from, first);
  if (size > first)
    std::memcpy(bytes_.get(), static_cast<const uint8_t*>(from) + first, size - first);
}

void CMessageRing::Read(size_t at, void* to, size_t size) const {
  const size_t start = at & mask_;
  const size_t first = std::min(size, mask_ + 1 - start);
  if (first > 0) std::memcpy(to, bytes_.get() + start, first);
  if (size > first) std::memcpy(static_cast<uint8_t*>(to) + first, bytes_.get(), size - first);
}

}  // namespace Efra::MIDI::Driver
