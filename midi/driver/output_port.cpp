/*
 * Sends each message either straight from the caller's thread or as a task on a callback thread
 * that the port makes on first need and that keeps long messages in order. queued_ counts posted
 * sends under wireMutex_, so SendNow refuses while any is still pending. Reset and the destructor
 * drain that thread by running an empty task and waiting for it. While resetting_ is set, drained
 * tasks skip the wire but still complete their buffers.
 */
#include "midi/driver/output_port.h"

namespace Efra::MIDI::Driver {

COutputPort::COutputPort(IMIDIOut* sink, std::unique_ptr<IOutputSink> wire)
    : sink_(sink), wire_(std::move(wire)) {
  if (sink_ != nullptr) sink_->OnOpen();
}

COutputPort::~COutputPort() {
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    // Queued sends run on the thread ahead of this empty task, so they are all sent and completed
    // before OnClose.
    if (thread_) thread_->RunAndWait([] {});
  }
  if (sink_ != nullptr) sink_->OnClose();
}

Result COutputPort::SendNow(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return kInvalidParam;
  std::lock_guard<std::mutex> lock(wireMutex_);
  // A send at once must not overtake a queued buffer, and a wire that may block must not hold up
  // the caller; kStillPlaying tells the caller to queue the message instead.
  if (queued_ > 0 || !wire_->SendsAtOnce()) return kStillPlaying;
  wire_->Send(data, size);
  return kOk;
}

Result COutputPort::Prepare(BufferHeader* header) {
  if (header == nullptr || header->data == nullptr) return kInvalidParam;
  header->flags.fetch_or(kBufferPrepared);
  return kOk;
}

Result COutputPort::Unprepare(BufferHeader* header) {
  if (header == nullptr) return kInvalidParam;
  std::lock_guard<std::recursive_mutex> lock(doneMutex_);
  if (header->Has(kBufferInQueue)) return kStillPlaying;
  header->flags.fetch_and(~kBufferPrepared);
  return kOk;
}

Result COutputPort::LongMsg(BufferHeader* header) {
  if (header == nullptr) return kInvalidParam;
  if (!header->Has(kBufferPrepared)) return kUnprepared;
  if (header->Has(kBufferInQueue)) return kStillPlaying;
  // Stored whole rather than OR-ed, so a done flag left from an earlier round is cleared.
  header->flags.store(kBufferPrepared | kBufferInQueue);
  {
    std::lock_guard<std::mutex> lock(wireMutex_);
    ++queued_;
  }
  Thread().Post([this, header] {
    {
      std::lock_guard<std::mutex> lock(wireMutex_);
      if (!resetting_) wire_->Send(header->data, header->bufferLength);
      --queued_;
    }
    Complete(header);
  });
  return kOk;
}

Result COutputPort::Reset() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (!thread_) return kOk;
  resetting_ = true;
  thread_->RunAndWait([] {});
  resetting_ = false;
  return kOk;
}

CCallbackThread& COutputPort::Thread() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (!thread_) thread_ = std::make_unique<CCallbackThread>();
  return *thread_;
}

void COutputPort::Complete(BufferHeader* header) {
  std::lock_guard<std::recursive_mutex> lock(doneMutex_);
  // This clears kBufferInQueue under the same lock that Unprepare takes, so Unprepare cannot
  // succeed until OnDone has returned.
  header->flags.store(kBufferPrepared | kBufferDone);
  if (sink_ != nullptr) sink_->OnDone(header);
}

}  // namespace Efra::MIDI::Driver
