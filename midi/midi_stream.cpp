#include "midi/midi_stream.h"

#include <wx/app.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "midi/midi_events.h"

namespace Efra::MIDI {
namespace {

// Numbers queued sends across every stream of the program; the first is 1.
int32_t NextSequence() {
  static std::mutex lock;
  static int32_t counter = 0;
  std::lock_guard<std::mutex> guard(lock);
  return ++counter;
}

}  // namespace

CStream::CStream(const CMIDISettings& settings, wxEvtHandler* target, int eventId)
    : target_(target != nullptr ? target : wxAppConsole::GetInstance()), eventId_(eventId) {
  if (!settings.InName.empty()) input_ = OpenMIDIIn(settings.InName, this);
  if (!settings.OutName.empty()) output_ = OpenMIDIOut(settings.OutName, this);
  if (!input_) return;
  for (int slot = 0; slot < kBufferCount; ++slot) QueueNewBuffer(slot);
  input_->Start();
}

// Closing goes up before the reset, so that the buffers the reset returns are
// neither posted nor queued again; only then are they freed.
CStream::~CStream() {
  closing_ = true;
  if (input_) {
    input_->Reset();
    for (auto& buffer : buffers_) {
      if (!buffer) continue;
      input_->UnprepareHeader(&buffer->header);
      buffer.reset();
    }
    input_.reset();
  }
  if (output_) {
    output_->Reset();
    output_.reset();
  }
}

int32_t CStream::SendSysEx(const CSysEx& block, const void* tag) {
  if (!output_ || !block.HasData()) return -1;
  auto header = std::make_unique<CMIDIHeader>(static_cast<uint32_t>(block.GetSize()));
  std::memcpy(header->header.data, block.GetData(), static_cast<size_t>(block.GetSize()));
  header->tag = tag;
  header->sequence = NextSequence();
  // The user word marks a header of ours for OnDone, which frees it.
  header->header.user = reinterpret_cast<uintptr_t>(header.get());
  const int32_t sequence = header->sequence;
  output_->PrepareHeader(&header->header);
  if (output_->LongMsg(&header->header) != Driver::kOk) {
    output_->UnprepareHeader(&header->header);
    return -1;
  }
  header.release();
  return sequence;
}

void CStream::SendSysExWait(const CSysEx& block) {
  if (!output_ || !block.HasData()) return;
  Driver::BufferHeader header;
  header.data = const_cast<uint8_t*>(block.GetData());
  header.bufferLength = header.bytesRecorded = static_cast<uint32_t>(block.GetSize());
  output_->PrepareHeader(&header);
  if (output_->LongMsg(&header) == Driver::kOk) {
    while (!header.Has(Driver::kBufferDone)) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  output_->UnprepareHeader(&header);
}

void CStream::OnData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t) {
  target_->AddPendingEvent(CEventMsg(eventId_, status, data1, data2));
}

void CStream::OnMoreData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) {
  OnData(status, data1, data2, time);
}

void CStream::OnLongData(Driver::BufferHeader* header, uint32_t) {
  PostSysEx(header, true);
}

void CStream::OnLongError(Driver::BufferHeader* header, uint32_t) {
  PostSysEx(header, false);
}

void CStream::PostSysEx(Driver::BufferHeader* header, bool complete) {
  if (closing_) return;
  target_->AddPendingEvent(
      CEventSysEx(eventId_, complete, header->data, static_cast<int32_t>(header->bytesRecorded)));
  Requeue();
}

// The driver returns input buffers in the order they were queued, so the one
// just returned is the one at the ring index.
void CStream::Requeue() {
  auto& returned = buffers_[static_cast<size_t>(ringIndex_)];
  input_->UnprepareHeader(&returned->header);
  returned.reset();
  QueueNewBuffer(ringIndex_);
  ringIndex_ = (ringIndex_ + 1) % kBufferCount;
}

void CStream::QueueNewBuffer(int slot) {
  auto& buffer = buffers_[static_cast<size_t>(slot)];
  buffer = std::make_unique<CMIDIHeader>(kBufferSize);
  input_->PrepareHeader(&buffer->header);
  input_->AddBuffer(&buffer->header);
}

void CStream::OnDone(Driver::BufferHeader* header) {
  auto* own = reinterpret_cast<CMIDIHeader*>(header->user);
  if (own == nullptr) return;  // a SendSysExWait header stays with its sender
  if (own->sequence != -1) {
    target_->AddPendingEvent(CEventSysExDone(eventId_, own->sequence, own->tag));
  }
  output_->UnprepareHeader(header);
  delete own;
}

std::unique_ptr<CStream> CreateStream(const CMIDISettings& settings, wxEvtHandler* target,
                                      int eventId) {
  try {
    return std::make_unique<CStream>(settings, target, eventId);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace Efra::MIDI
