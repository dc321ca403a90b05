#include "midi/driver/input_port.h"

#include <algorithm>
#include <cstring>

namespace Efra::MIDI::Driver {

CInputPort::CInputPort(IMIDIIn* sink) : sink_(sink) {}

void CInputPort::Attach(std::unique_ptr<IInputSource> source) {
  source_ = std::move(source);
  if (sink_ != nullptr) thread_.Post([this] { sink_->OnOpen(); });
}

CInputPort::~CInputPort() {
  source_.reset();
  thread_.RunAndWait([this] {
    if (sink_ != nullptr) sink_->OnClose();
  });
}

Result CInputPort::Prepare(BufferHeader* header) {
  if (header == nullptr || header->data == nullptr || header->bufferLength == 0) {
    return kInvalidParam;
  }
  header->flags.fetch_or(kBufferPrepared);
  return kOk;
}

Result CInputPort::Unprepare(BufferHeader* header) {
  if (header == nullptr) return kInvalidParam;
  if (header->Has(kBufferInQueue)) return kStillPlaying;
  header->flags.fetch_and(~kBufferPrepared);
  return kOk;
}

Result CInputPort::AddBuffer(BufferHeader* header) {
  if (header == nullptr) return kInvalidParam;
  if (!header->Has(kBufferPrepared)) return kUnprepared;
  if (header->Has(kBufferInQueue)) return kStillPlaying;
  header->bytesRecorded = 0;
  header->flags.store(kBufferPrepared | kBufferInQueue);
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(header);
  return kOk;
}

Result CInputPort::Start() {
  thread_.RunAndWait([this] {
    started_ = true;
    startTime_ = std::chrono::steady_clock::now();
  });
  return kOk;
}

Result CInputPort::Reset() {
  thread_.RunAndWait([this] {
    started_ = false;
    inSysEx_ = false;
    while (FrontBuffer() != nullptr) ReturnFront();
  });
  return kOk;
}

void CInputPort::Deliver(std::vector<uint8_t> message, std::chrono::milliseconds delay) {
  thread_.Post([this, message = std::move(message)] { Consume(message); }, delay);
}

size_t CInputPort::QueuedBuffers() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return queue_.size();
}

void CInputPort::Consume(const std::vector<uint8_t>& message) {
  if (!started_ || message.empty()) return;
  const uint8_t first = message[0];
  if (first == 0xF0 || (inSysEx_ && first < 0x80)) {
    ConsumeSysEx(message);
    return;
  }
  if (first < 0x80) return;            // data bytes without a status: nothing to hand on
  if (first < 0xF8) inSysEx_ = false;  // any status but real-time ends an open SysEx
  if (sink_ == nullptr) return;
  const uint8_t data1 = message.size() > 1 ? message[1] : 0;
  const uint8_t data2 = message.size() > 2 ? message[2] : 0;
  sink_->OnData(first, data1, data2, Now());
}

// When no buffer is queued the rest of the message is dropped, as a MIDI
// driver without buffers does; the stream re-queues on this same thread before
// the next message is consumed, so its ring never runs dry.
void CInputPort::ConsumeSysEx(const std::vector<uint8_t>& chunk) {
  inSysEx_ = chunk.back() != 0xF7;
  size_t used = 0;
  while (used < chunk.size()) {
    BufferHeader* header = FrontBuffer();
    if (header == nullptr) return;
    const size_t room = header->bufferLength - header->bytesRecorded;
    const size_t n = std::min(room, chunk.size() - used);
    std::memcpy(header->data + header->bytesRecorded, chunk.data() + used, n);
    header->bytesRecorded += static_cast<uint32_t>(n);
    used += n;
    if (header->bytesRecorded == header->bufferLength || used == chunk.size()) ReturnFront();
  }
}

BufferHeader* CInputPort::FrontBuffer() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return queue_.empty() ? nullptr : queue_.front();
}

void CInputPort::ReturnFront() {
  BufferHeader* header;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    header = queue_.front();
    queue_.pop_front();
  }
  header->flags.store(kBufferPrepared | kBufferDone);
  if (sink_ != nullptr) sink_->OnLongData(header, Now());
}

uint32_t CInputPort::Now() const {
  if (!started_) return 0;
  const auto elapsed = std::chrono::steady_clock::now() - startTime_;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace Efra::MIDI::Driver
