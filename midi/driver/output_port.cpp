#include "midi/driver/output_port.h"

namespace Efra::MIDI::Driver {

COutputPort::COutputPort(IMIDIOut* sink, std::unique_ptr<IOutputSink> wire)
    : sink_(sink), wire_(std::move(wire)) {
  if (sink_ != nullptr) thread_.Post([this] { sink_->OnOpen(); });
}

COutputPort::~COutputPort() {
  thread_.RunAndWait([this] {
    if (sink_ != nullptr) sink_->OnClose();
  });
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
  header->flags.store(kBufferPrepared | kBufferInQueue);
  thread_.Post([this, header] {
    if (!resetting_) wire_->Send(header->data, header->bufferLength);
    Complete(header);
  });
  return kOk;
}

Result COutputPort::Reset() {
  resetting_ = true;
  thread_.RunAndWait([] {});
  resetting_ = false;
  return kOk;
}

void COutputPort::Complete(BufferHeader* header) {
  std::lock_guard<std::recursive_mutex> lock(doneMutex_);
  header->flags.store(kBufferPrepared | kBufferDone);
  if (sink_ != nullptr) sink_->OnDone(header);
}

}  // namespace Efra::MIDI::Driver
