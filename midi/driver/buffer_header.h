// The driver-side record of one MIDI data buffer: what the platform layer reads
// and writes, owned by whoever queues it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Efra::MIDI::Driver {

enum BufferFlags : uint32_t {
  kBufferDone = 1u << 0,      // the driver has finished with the buffer
  kBufferPrepared = 1u << 1,  // prepared and not yet unprepared
  kBufferInQueue = 1u << 2,   // queued on a device and not yet returned
};

struct BufferHeader {
  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;
  uint32_t bytesRecorded = 0;
  uintptr_t user = 0;  // the owner's word; the driver never reads it
  // Polled by a sender on one thread while the driver sets it on another.
  std::atomic<uint32_t> flags{0};

  BufferHeader() = default;
  BufferHeader(const BufferHeader&) = delete;
  BufferHeader& operator=(const BufferHeader&) = delete;

  bool Has(uint32_t flag) const { return (flags.load(std::memory_order_acquire) & flag) != 0; }
};

}  // namespace Efra::MIDI::Driver
