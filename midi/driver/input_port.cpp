#include "midi/driver/input_port.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "clock/clock.h"

namespace Efra::MIDI::Driver {

CInputPort::CInputPort(IMIDIIn* sink)
    : sink_(sink), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void CInputPort::Attach(std::unique_ptr<IInputSource> source) {
  source_ = std::move(source);
  if (sink_ != nullptr) sink_->OnOpen();
}

CInputPort::~CInputPort() {
  source_.reset();
  if (sink_ != nullptr) sink_->OnClose();
  if (wakeFd_ >= 0) close(wakeFd_);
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
  queue_.push_back(header);
  return kOk;
}

Result CInputPort::Start() {
  started_ = true;
  startTime_ = Drovik::Clock::Now();
  return kOk;
}

Result CInputPort::Reset() {
  started_ = false;
  inSysEx_ = false;
  while (FrontBuffer() != nullptr) ReturnFront();
  return kOk;
}

// The wake is written only when the ring may have been seen empty, so that a
// burst costs the loop one wake, not one a message.
void CInputPort::Deliver(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || !ring_.Push(data, size)) return;
  if (woken_.exchange(true)) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

// The descriptor is read before the flag goes down. The other way round, a
// message delivered in between would raise the flag and write a wake that
// this read then took: the flag would stay up with no wake pending, and every
// later message would wait unannounced, the link's answers lost to the owner.
void CInputPort::TakeWake() {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
  woken_.store(false);
}

bool CInputPort::TakeNext() {
  if (!ring_.Pop(message_)) return false;
  Consume(message_);
  return true;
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
// driver without buffers does; the sink queues a buffer in place of each one
// returned before it returns, so its ring never runs dry.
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
  return queue_.empty() ? nullptr : queue_.front();
}

void CInputPort::ReturnFront() {
  BufferHeader* header = queue_.front();
  queue_.pop_front();
  header->flags.store(kBufferPrepared | kBufferDone);
  if (sink_ != nullptr) sink_->OnLongData(header, Now());
}

uint32_t CInputPort::Now() const {
  if (!started_) return 0;
  const auto elapsed = Drovik::Clock::Now() - startTime_;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace Efra::MIDI::Driver
