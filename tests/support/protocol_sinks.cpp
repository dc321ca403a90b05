/*
 * Handlers of Ctrl, IT and UI messages each add the fields they read to one running sum, which
 * SinkTotal returns. CSinkPort registers one handler of each kind on port_ when made and
 * unregisters them when destroyed.
 */
#include "tests/support/protocol_sinks.h"

#include <algorithm>

namespace Drovik::Test {
namespace {

// One sum serves every sink and port in the process and is never reset here; as a uint32_t it
// wraps modulo 2^32.
uint32_t total = 0;

void Add(uint32_t value) {
  total += value;
}

// Each byte adds its value: bytes 1, 2, 3 add 6, and a length of 0 adds nothing.
void AddBytes(const uint8_t* data, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) Add(data[i]);
}

}  // namespace

uint32_t SinkTotal() {
  return total;
}

void CCtrlSink::OnReqSetSerial(const Ctrl::CReqSetSerial& m) {
  Add(m.serial);
}
void CCtrlSink::OnQryVersionSpec(const Ctrl::CQryVersionSpec& m) {
  Add(m.component);
}
void CCtrlSink::OnReqBoot(const Ctrl::CReqBoot& m) {
  Add(m.value);
}
void CCtrlSink::OnReqReboot(const Ctrl::CReqReboot& m) {
  Add(m.mode);
}
// Messages whose fields no handler reads add 1, so each one still moves the total.
void CCtrlSink::OnQryProtocol(const Ctrl::CQryProtocol&) {
  Add(1);
}
void CCtrlSink::OnQryVersion(const Ctrl::CQryVersion&) {
  Add(1);
}
void CCtrlSink::OnAckSetSerial(const Ctrl::CAckSetSerial& m) {
  Add(m.status);
}
void CCtrlSink::OnRpyVersionSpec(const Ctrl::CRpyVersionSpec& m) {
  Add(m.status + m.version + m.build);
}
void CCtrlSink::OnRpyProtocol(const Ctrl::CRpyProtocol& m) {
  // Each of the kProtocolSlots slots is read, whether present or not.
  for (uint32_t n = 0; n < Haln::Port::kProtocolSlots; ++n) Add(m.HasProtocol(n) + m.GetVersion(n));
}
void CCtrlSink::OnRpyVersion(const Ctrl::CRpyVersion& m) {
  Add(m.info0 + m.info1 + m.info2 + m.mode + m.info3 + m.version + m.build + m.info4);
}

void CITSink::OnReqUpdRefChecksum(const IT::CReqUpdRefChecksum&) {
  Add(1);
}
void CITSink::OnReqChecksum(const IT::CReqChecksum& m) {
  Add(m.memory + m.index + m.address + m.size);
}
void CITSink::OnReqMemWrite(const IT::CReqMemWrite& m) {
  Add(m.memory + m.index + m.address + m.info0);
  // A write adds its header fields and then every data byte.
  AddBytes(m.data, m.length);
}
void CITSink::OnReqMemDump(const IT::CReqMemDump& m) {
  Add(m.memory + m.index + m.address + m.size);
}
void CITSink::OnReqReset(const IT::CReqReset&) {
  Add(1);
}
void CITSink::OnReqErase(const IT::CReqErase& m) {
  Add(m.memory + m.index + m.block);
}
void CITSink::OnReqXfrEnd(const IT::CReqXfrEnd& m) {
  Add(m.checksum);
}
void CITSink::OnReqXfrData(const IT::CReqXfrData& m) {
  AddBytes(m.data, m.length);
}
void CITSink::OnReqXfrBegin(const IT::CReqXfrBegin& m) {
  Add(m.memory + m.index + m.address + m.size);
}
void CITSink::OnQryInfo(const IT::CQryInfo&) {
  Add(1);
}
void CITSink::OnAckUpdRefChecksum(const IT::CAckUpdRefChecksum& m) {
  Add(m.status);
}
void CITSink::OnRpyChecksum(const IT::CRpyChecksum& m) {
  Add(m.status + m.checksum);
}
void CITSink::OnAckMemWrite(const IT::CAckMemWrite& m) {
  Add(m.status + m.info0);
}
void CITSink::OnAckMemDump(const IT::CAckMemDump& m) {
  Add(m.status);
  AddBytes(m.data, m.length);
}
void CITSink::OnAckReset(const IT::CAckReset& m) {
  Add(m.status);
}
void CITSink::OnAckErase(const IT::CAckErase& m) {
  Add(m.status);
}
void CITSink::OnAckXfrEnd(const IT::CAckXfrEnd& m) {
  Add(m.status);
}
void CITSink::OnAckXfrData(const IT::CAckXfrData& m) {
  Add(m.status);
}
void CITSink::OnAckXfrBegin(const IT::CAckXfrBegin& m) {
  Add(m.status);
}
void CITSink::OnRpyInfo(const IT::CRpyInfo& m) {
  for (const auto& description : m.descriptions) {
    Add(description.count);
    // count is added as sent, but no more than kMaxEntries entries are read.
    const uint32_t entries = std::min(description.count, IT::CMemoryDescription::kMaxEntries);
    for (uint32_t i = 0; i < entries; ++i) {
      const auto& entry = description.entries[i];
      Add(entry.info0 + entry.info1 + entry.eraseBlockSize + entry.info2);
      // The whole name field goes in, sizeof entry.name bytes, not just a string's length.
      AddBytes(reinterpret_cast<const uint8_t*>(entry.name), sizeof entry.name);
    }
  }
}

void CUISink::OnReqProgress(const UI::CReqProgress& m) {
  Add(m.item + m.row + m.column + m.percent);
}
void CUISink::OnReqText(const UI::CReqText& m) {
  Add(m.item + m.row + m.column);
  // Likewise, all sizeof m.text bytes of text go in.
  AddBytes(reinterpret_cast<const uint8_t*>(m.text), sizeof m.text);
}
void CUISink::OnQryInfo(const UI::CQryInfo&) {
  Add(1);
}
void CUISink::OnReqEnd(const UI::CReqEnd&) {
  Add(1);
}
void CUISink::OnReqBegin(const UI::CReqBegin&) {
  Add(1);
}
void CUISink::OnRpyInfo(const UI::CRpyInfo& m) {
  Add(m.result + m.count);
  // Every element of items is read, whatever count says.
  for (const auto& item : m.items) Add(item.kind + item.rows + item.columns);
}
void CUISink::OnAckEnd(const UI::CAckEnd& m) {
  Add(m.result);
}
void CUISink::OnAckBegin(const UI::CAckBegin& m) {
  Add(m.result);
}

CSinkPort::CSinkPort() {
  // Each handler registered here is unregistered in the destructor.
  port_.Register(&ctrl_);
  port_.Register(&it_);
  port_.Register(&ui_);
}

CSinkPort::~CSinkPort() {
  port_.Unregister(&ctrl_);
  port_.Unregister(&it_);
  port_.Unregister(&ui_);
}

}  // namespace Drovik::Test
