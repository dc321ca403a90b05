#include "midi/midi_stream.h"

#include <wx/app.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "midi/midi_events.h"

namespace Efra::MIDI {
namespace {

// Numbers sends across every stream of the program; the first is 1.
int32_t NextSequence() {
  static std::atomic<int32_t> counter{0};
  return ++counter;
}

}  // namespace

CStream::CStream(const CMIDISettings& settings, wxEvtHandler* target, int eventId)
    : target_(target != nullptr ? target : wxAppConsole::GetInstance()), eventId_(eventId) {
  if (!settings.InName.empty()) input_ = OpenMIDIIn(settings.InName, this);
  if (!settings.OutName.empty()) output_ = OpenMIDIOut(settings.OutName, this);
  if (!input_) return;
  watch_ = CInputWatch::Start(input_->WakeFd(), this);
  if (watch_ == nullptr) throw std::runtime_error("no event loop can watch the MIDI input");
  for (int i = 0; i < kBufferCount; ++i) QueueBuffer();
  input_->Start();
}

// Closing goes up before the reset, so that the buffers the reset returns are
// neither handed on nor queued again; only then are they freed.
CStream::~CStream() {
  closing_ = true;
  if (watch_ != nullptr) watch_->Stop();
  if (input_) {
    input_->Reset();
    for (auto& buffer : buffers_) input_->UnprepareHeader(&buffer->header);
    input_.reset();
  }
  if (output_) {
    output_->Reset();
    output_.reset();
  }
}

int32_t CStream::SendSysEx(const CSysEx& block, const void* tag, SentReport report) {
  if (!output_ || !block.HasData()) return -1;
  const auto size = static_cast<uint32_t>(block.GetSize());
  if (report == SentReport::kNone) {
    const Driver::Result now = output_->SendNow(block.GetData(), size);
    if (now == Driver::kOk) return NextSequence();
    if (now != Driver::kStillPlaying) return -1;
  }
  // Queued: the bytes must outlive the call, in a header of ours that OnDone
  // frees; its user word marks it as ours.
  auto header = std::make_unique<CMIDIHeader>(size);
  std::memcpy(header->header.data, block.GetData(), size);
  header->tag = tag;
  header->sequence = NextSequence();
  header->postDone = report == SentReport::kPost;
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
  const auto size = static_cast<uint32_t>(block.GetSize());
  if (output_->SendNow(block.GetData(), size) != Driver::kStillPlaying) return;
  Driver::BufferHeader header;
  header.data = const_cast<uint8_t*>(block.GetData());
  header.bufferLength = header.bytesRecorded = size;
  output_->PrepareHeader(&header);
  if (output_->LongMsg(&header) == Driver::kOk) {
    while (!header.Has(Driver::kBufferDone)) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  output_->UnprepareHeader(&header);
}

void CStream::OnData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t) {
  if (closing_) return;
  arrivals_.push_back({nullptr, true, status, data1, data2});
}

void CStream::OnMoreData(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) {
  OnData(status, data1, data2, time);
}

// A buffer takes the returned one's place at once: the rest of a message
// longer than a buffer goes on in it.
void CStream::OnLongData(Driver::BufferHeader* header, uint32_t) {
  if (closing_) return;
  arrivals_.push_back({reinterpret_cast<CMIDIHeader*>(header->user), true, 0, 0, 0});
  QueueBuffer();
}

void CStream::OnLongError(Driver::BufferHeader* header, uint32_t) {
  if (closing_) return;
  arrivals_.push_back({reinterpret_cast<CMIDIHeader*>(header->user), false, 0, 0, 0});
  QueueBuffer();
}

void CStream::OnInputWake() {
  input_->TakeWake();
  if (takeDue_) return;
  takeDue_ = true;
  relay_.CallAfter([this] {
    takeDue_ = false;
    TakeInput();
  });
}

// The generation tells whether a handler closed the stream: the watch
// outlives the stream, and then no member may be touched.
void CStream::TakeInput() {
  CInputWatch* const watch = watch_;
  const uint64_t generation = watch->Generation();
  while (input_->TakeNext()) {
    if (!HandOn() || watch->Generation() != generation) return;
  }
}

// A handler may run a loop of its own (a modal dialog) that takes more input
// and hands it on first: the queue is shared, so the order holds.
bool CStream::HandOn() {
  CInputWatch* const watch = watch_;
  const uint64_t generation = watch->Generation();
  while (next_ < arrivals_.size()) {
    const Arrival arrival = arrivals_[next_++];
    if (arrival.buffer == nullptr) {
      CEventMsg event(eventId_, arrival.status, arrival.data1, arrival.data2);
      target_->ProcessEvent(event);
    } else {
      const Driver::BufferHeader& header = arrival.buffer->header;
      CEventSysEx event(eventId_, arrival.complete, header.data,
                        static_cast<int32_t>(header.bytesRecorded));
      target_->ProcessEvent(event);
    }
    if (watch->Generation() != generation) return false;
    if (arrival.buffer != nullptr) spare_.push_back(arrival.buffer);
  }
  arrivals_.clear();
  next_ = 0;
  return true;
}

void CStream::QueueBuffer() {
  CMIDIHeader* buffer;
  if (!spare_.empty()) {
    buffer = spare_.back();
    spare_.pop_back();
  } else {
    buffers_.push_back(std::make_unique<CMIDIHeader>(kBufferSize));
    buffer = buffers_.back().get();
    buffer->header.user = reinterpret_cast<uintptr_t>(buffer);
    input_->PrepareHeader(&buffer->header);
  }
  input_->AddBuffer(&buffer->header);
}

void CStream::OnDone(Driver::BufferHeader* header) {
  auto* own = reinterpret_cast<CMIDIHeader*>(header->user);
  if (own == nullptr) return;  // a SendSysExWait header stays with its sender
  if (own->postDone) {
    target_->QueueEvent(new CEventSysExDone(eventId_, own->sequence, own->tag));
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
