// The transfer, one request in flight at a time; lines in brackets only when
// the drum has a display ("show" lines go out unanswered):
//
//   driver sends             drum answers       driver waits in
//   [UI CQryInfo]            [UI CRpyInfo]      AwaitDisplay
//   [UI CReqBegin]           [UI CAckBegin]     AwaitDisplay
//   CQryInfo                 CRpyInfo           AwaitInfo
//   [show "Erasing...", 0 %]
//   for every section:
//     when it is the first section, or code:
//       CReqErase (per block)  CAckErase        AwaitErase    [show the erase progress]
//       50 ms pause; [show "Receiving..."]
//     CReqXfrBegin           CAckXfrBegin       AwaitXfrBegin
//     CReqXfrData (per block) CAckXfrData       AwaitXfrData  [show the send progress]
//     CReqXfrEnd             CAckXfrEnd         AwaitXfrEnd
//   [UI CReqEnd]             [UI CAckEnd]       AwaitXfrEnd
//   the owner hears ITProtocolFinished
//
// Anything else that arrives fails the transfer; so does a request that stays
// unanswered for the transfer time-out.
#include "update/it_protocol.h"

#include <wx/utils.h>

#include <algorithm>
#include <cstring>

#include "clock/clock.h"
#include "protocol/timing.h"
#include "update/broken_state.h"

using namespace Haln::Protocol::IT;
using Drovik::UpdateFailure;
using Drovik::UpdatePhase;

namespace {

// 16 characters each: the drum's text line.
constexpr const char* kErasingText = "Erasing...      ";
constexpr const char* kReceivingText = "Receiving...    ";

// The drum's bar: erasing fills 0 to 29 (100 / 30), sending 30 to 100
// (100 / 70, after 30).
constexpr double kEraseDisplayDivisor = 100.0 / 30.0;
constexpr double kSendDisplayDivisor = 100.0 / 70.0;
constexpr double kSendDisplayStart = 30;

// The size of a data request's 32-bit length field: coded, ceil(32 / 7)
// bytes; plain, 4.
constexpr int64_t kCodedLengthSize = 5;
constexpr int64_t kPlainLengthSize = 4;

// The largest data block that fills the port's largest frame.
uint32_t BlockSizeOf(const Haln::Port::CPortBase& port) {
  const int64_t message = port.MaxMessageSize();
  const int64_t header = port.HeaderSize();
  const int64_t trailer = port.TrailerSize();
  const int64_t size = port.PortType() == Haln::Port::kCodedPortType
                           ? (message - (header + kCodedLengthSize + trailer)) * 7 / 8
                           : message - (trailer + header + kPlainLengthSize);
  // A port too small for a single data byte would never get a section across:
  // it gets one byte a request instead.
  return static_cast<uint32_t>(std::clamp<int64_t>(size, 1, CITProtocol::kMaxBlockSize));
}

uint16_t BlockSum(const uint8_t* data, uint32_t size) {
  uint16_t sum = 0;
  for (uint32_t i = 0; i < size; ++i) sum = static_cast<uint16_t>(sum + data[i]);
  return sum;
}

}  // namespace

CITProtocol::CITProtocol(CPort* port, IITFinish* owner, IProgress* progress, uint8_t* sendStorage,
                         uint32_t sendSize, bool display, Drovik::CUpdateReport* report)
    : CITBase(port, Haln::Port::kITVersion),
      progress_(progress),
      owner_(owner),
      port_(port),
      blockSize_(BlockSizeOf(*port)),
      display_(display),
      meter_(std::make_unique<CProgressMeter>(progress)),
      report_(report != nullptr ? report : &ownReport_) {
  SetSendStorage(sendStorage, sendSize);
  blockStorage_ = std::make_unique<uint8_t[]>(blockSize_);
}

// Unregistered first, so that no reply reaches a driver being taken apart.
CITProtocol::~CITProtocol() {
  port_->Unregister(this);
  blockStorage_.reset();
  displayClient_.reset();
  sections_.reset();
  meter_.reset();
  StopTimeout();
}

bool CITProtocol::StartTransfer(const CImageHeader& image) {
  sections_ = std::make_unique<SectionTable>(MakeSectionTable(image));
  meter_->Reset();
  uint64_t bytes = 0;
  for (uint32_t i = 0; i < sections_->count; ++i) {
    const SectionInfo& section = sections_->sections[i];
    bytes += section.size;
    // Erasing is cheap next to sending: an eighth of the weight. The first
    // section is erased whatever its memory, so it always has the phase.
    if (section.memory == kMemoryCode || i == 0) meter_->AddPhase(section.size / 8);
    meter_->AddPhase(section.size);
  }
  report_->Plan(sections_->count, bytes, blockSize_);
  if (display_) {
    SetState(kAwaitDisplay);
    // The old client goes first: unregistering empties the display's slot,
    // whoever holds it.
    displayClient_.reset();
    displayClient_ = std::make_unique<Efra::Protocol::UI::CUIProtocol>(port_, this);
    // The client guards its own requests: should the display never answer,
    // OnUIFailed lets the transfer go on without it.
    displayClient_->QueryInfo();
  } else {
    QueryMemory();
  }
  return true;
}

void CITProtocol::OnInfoRecevied(bool, uint32_t count,
                                 const Haln::Protocol::UI::DisplayItem* items) {
  displayText_ = false;
  for (uint32_t i = 0; items != nullptr && i < count; ++i) {
    if (items[i].kind == 0) displayText_ = true;
  }
  if (state_ != kAwaitDisplay)
    return Fail(UpdateFailure::kBrokenState, BrokenStateText("OnInfoRecevied", state_));
  // A display that refuses to be opened does not hold the transfer up.
  if (displayClient_->Begin() != Efra::Protocol::UI::CUIProtocol::kOk) QueryMemory();
}

void CITProtocol::AfterUIBegin(bool) {
  if (state_ != kAwaitDisplay)
    return Fail(UpdateFailure::kBrokenState, BrokenStateText("AfterUIBegin", state_));
  QueryMemory();
}

void CITProtocol::AfterUIEnd(bool) {
  Report(sections_ != nullptr && sections_->done);
}

// A display that stops answering is not worth an update: the transfer goes
// on without it, and an unanswered end counts as answered.
void CITProtocol::OnUIFailed() {
  display_ = false;
  if (state_ == kAwaitDisplay) return QueryMemory();
  if (state_ == kAwaitXfrEnd && sections_->done) Report(true);
}

void CITProtocol::QueryMemory() {
  CQryInfo message(this);
  Request(message);
  SetState(kAwaitInfo);
}

void CITProtocol::OnRpyInfo(const CRpyInfo& message) {
  if (!Awaited(kAwaitInfo, kRpyInfo)) return;
  const CMemoryDescription& flash = message.descriptions[0];
  memory_ = flash.entries[0];
  if (flash.count == 0) {
    return Fail(UpdateFailure::kDrumRefused, "ERROR: The drum described no flash memory.");
  }
  // Every block number is a quotient by it.
  if (memory_.eraseBlockSize == 0) {
    return Fail(UpdateFailure::kDrumRefused, "ERROR: The drum reported an erase block size of 0.");
  }
  // The first section is erased whatever its memory; the others unless
  // they are ready to be sent as they are.
  uint32_t eraseBlocks = 0;
  for (uint32_t i = 0; i < sections_->count; ++i) {
    const SectionInfo& section = sections_->sections[i];
    if (i == 0 || !section.ready) eraseBlocks += section.EraseBlockCount(memory_.eraseBlockSize);
  }
  report_->EraseTotal(eraseBlocks);
  // An image without a section has nothing to erase or send: it is all there.
  if (sections_->count == 0) {
    sections_->done = true;
    SetState(kAwaitXfrEnd);
    return Finish();
  }
  ShowText(kErasingText);
  ShowProgress(0);
  // The first section is erased whatever its memory.
  StartErasing();
}

void CITProtocol::StartErasing() {
  const SectionInfo& section = Current();
  erased_ = 0;
  eraseCount_ = section.EraseBlockCount(memory_.eraseBlockSize);
  SendErase(section.FirstEraseBlock(memory_.eraseBlockSize));
  progress_->ShowMessage("Freeing space...");
  meter_->Report(0);
  SetState(kAwaitErase);
  report_->Section(sections_->current, section.memory);
  report_->Phase(UpdatePhase::kErasing);
}

void CITProtocol::NextEraseRequest() {
  SendErase(Current().FirstEraseBlock(memory_.eraseBlockSize) + erased_);
  SetState(kAwaitErase);
}

// Every request names the section's own memory: a data section erased as the
// first one is erased in data memory throughout.
void CITProtocol::SendErase(uint32_t block) {
  const SectionInfo& section = Current();
  CReqErase message(this);
  message.memory = section.memory;
  message.index = static_cast<uint16_t>(section.index);
  message.block = block;
  Request(message);
}

void CITProtocol::OnAckErase(const CAckErase& message) {
  if (!Awaited(kAwaitErase, kAckErase)) return;
  if (message.status != kStatusOk) {
    return Fail(
        UpdateFailure::kDrumRefused,
        wxString::Format("ERROR: The drum could not erase its flash (status %d).", message.status));
  }
  ++erased_;
  report_->Erased();
  if (erased_ < eraseCount_) {
    const uint32_t percent = static_cast<uint32_t>(uint64_t{erased_} * 100 / eraseCount_);
    meter_->Report(percent);
    ShowProgress(static_cast<uint32_t>(percent / kEraseDisplayDivisor));
    return NextEraseRequest();
  }
  meter_->Report(100);
  meter_->NextPhase();
  Current().ready = true;
  // The drum needs a moment after erasing before it takes data.
  Drovik::Clock::Pause(std::chrono::milliseconds(Drovik::Timings().erasePauseMs));
  ShowText(kReceivingText);
  NextStep();
}

void CITProtocol::NextStep() {
  if (Current().ready) {
    Announce();
  } else {
    StartErasing();
  }
}

void CITProtocol::Announce() {
  const SectionInfo& section = Current();
  progress_->ShowMessage("Sending update...");
  CReqXfrBegin message(this);
  message.memory = section.memory;
  message.index = static_cast<uint16_t>(section.index);
  message.address = section.address;
  message.size = section.size;
  Request(message);
  SetState(kAwaitXfrBegin);
  report_->Section(sections_->current, section.memory);
  report_->Phase(UpdatePhase::kSending);
}

void CITProtocol::OnAckXfrBegin(const CAckXfrBegin& message) {
  if (!Awaited(kAwaitXfrBegin, kAckXfrBegin)) return;
  if (message.status != kStatusOk) {
    return Fail(UpdateFailure::kDrumRefused, "ERROR: Unable to initiate data transfer.");
  }
  SetState(kAwaitXfrData);
  // The first block goes out by the same path as every later one.
  BlockAcknowledged();
}

void CITProtocol::OnAckXfrData(const CAckXfrData& message) {
  if (!Awaited(kAwaitXfrData, kAckXfrData)) return;
  if (message.status != kStatusOk) {
    return Fail(UpdateFailure::kDrumRefused,
                wxString::Format("ERROR: The drum could not write the update (status %d).",
                                 message.status));
  }
  BlockAcknowledged();
}

// The section's bar moves to what has been sent, and the next block goes.
void CITProtocol::BlockAcknowledged() {
  const SectionInfo& section = Current();
  // Of a section without bytes there is nothing left to send.
  const double percent = section.size == 0 ? 100.0 : section.sent * 100.0 / section.size;
  meter_->Report(percent);
  ShowProgress(static_cast<uint32_t>(percent / kSendDisplayDivisor + kSendDisplayStart));
  report_->Sent(BytesDone());
  NextDataBlock();
}

void CITProtocol::NextDataBlock() {
  SectionInfo& section = Current();
  const int64_t remaining = int64_t{section.size} - section.sent;
  if (remaining > 0) {
    const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(remaining, blockSize_));
    std::memcpy(blockStorage_.get(), section.data + section.sent, n);
    section.sum += BlockSum(blockStorage_.get(), n);
    section.sent += n;
    CReqXfrData data(this);
    data.length = n;
    data.data = blockStorage_.get();
    Request(data);
    SetState(kAwaitXfrData);
    return;
  }
  meter_->NextPhase();
  CReqXfrEnd end(this);
  end.checksum = static_cast<uint16_t>(section.sum);
  Request(end);
  SetState(kAwaitXfrEnd);
}

void CITProtocol::OnAckXfrEnd(const CAckXfrEnd& message) {
  if (!Awaited(kAwaitXfrEnd, kAckXfrEnd)) return;
  if (message.status != kStatusOk) {
    return Fail(
        UpdateFailure::kDrumRefused,
        wxString::Format("ERROR: The drum did not accept the update (status %d).", message.status));
  }
  ++sections_->current;
  sections_->done = sections_->current >= sections_->count;
  if (sections_->done) return Finish();
  NextStep();
}

// The display is given back before the owner hears of the end; a display
// that refuses is not waited for.
void CITProtocol::Finish() {
  if (display_ && displayClient_->End() == Efra::Protocol::UI::CUIProtocol::kOk) return;
  Report(sections_->done);
}

// The display's texts and values go out unanswered: the transfer goes on at
// once. A display without a text item shows only the bar.
void CITProtocol::ShowText(const char* text) {
  if (display_ && displayText_ && !stopped_) displayClient_->SetText(text);
}

void CITProtocol::ShowProgress(uint32_t percent) {
  if (display_ && !stopped_) displayClient_->SetProgress(percent);
}

// Sections are sent in order: those before the current one are all there.
uint64_t CITProtocol::BytesDone() {
  uint64_t bytes = Current().sent;
  for (uint32_t i = 0; i < sections_->current; ++i) bytes += sections_->sections[i].size;
  return bytes;
}

// Nothing the driver sends asks for it: it is no answer to wait for.
void CITProtocol::OnAckReset(const CAckReset&) {}

void CITProtocol::OnTimeout() {
  if (sections_ != nullptr) sections_->done = false;
  Fail(UpdateFailure::kTimeout, "ERROR: Timeout: No reply from drum. Please try again.");
}

void CITProtocol::OnError(uint32_t code) {
  Fail(UpdateFailure::kLinkError, wxString::Format("CITProtocol::OnError %d (%s)",
                                                   static_cast<int>(code), GetErrorText(code)));
}

// Every request is answered within the transfer time-out, or the transfer fails.
void CITProtocol::Request(Haln::Port::CMsgBase& message) {
  if (stopped_) return;
  Transmit(message);
  StartTimeout(Drovik::Timings().transferTimeoutMs);
}

bool CITProtocol::Awaited(int32_t awaiting, uint32_t reply) {
  if (state_ == awaiting) {
    StopTimeout();
    return true;
  }
  // Once the owner has the whole image, a stray answer changes nothing.
  if (reported_ && sections_->done) return false;
  Fail(UpdateFailure::kBrokenState, UnexpectedMessageText(MessageName(reply), state_));
  return false;
}

const char* CITProtocol::StateName(int32_t state) {
  switch (state) {
    case kCreated: return "Created";
    case kFailed: return "Failed";
    case kAwaitInfo: return "AwaitInfo";
    case kAwaitErase: return "AwaitErase";
    case kAwaitDisplay: return "AwaitDisplay";
    case kAwaitXfrBegin: return "AwaitXfrBegin";
    case kAwaitXfrData: return "AwaitXfrData";
    case kAwaitXfrEnd: return "AwaitXfrEnd";
    default: return "?";
  }
}

void CITProtocol::SetState(int32_t state) {
  if (state == state_) return;
  state_ = state;
  port_->TraceState("driver", state, StateName(state));
}

// The owner hears of the end once: the first word, success or failure, stands.
void CITProtocol::Report(bool done) {
  if (reported_) return;
  reported_ = true;
  owner_->ITProtocolFinished(done);
}

// The driver has stopped before anyone hears why.
void CITProtocol::Fail(UpdateFailure failure, const wxString& text) {
  report_->Failure(failure, text.utf8_string());
  SetState(kFailed);
  StopTimeout();
  progress_->ShowMessage(text);
  Report(false);
}
