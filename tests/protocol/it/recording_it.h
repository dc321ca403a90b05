// An image-transfer protocol that records every handler call, with the
// message's fields flattened to numbers, and the helpers that feed it frames.
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "port/crc16.h"
#include "port/port_midi.h"
#include "protocol/it/it_base.h"

namespace Haln::Protocol::IT {

// Every field that travels at the message's protocol version, runs byte by
// byte, so that a sent and a received message compare whole.
using FieldList = std::vector<uint32_t>;

// Pushes the length first and then every byte widened to a uint32_t, so where a run ends stays
// visible in the flat list. With length 3 and bytes 0A 0B 0C, fields gain 3, 10, 11 and 12.
// Exactly length bytes are read from data, so data must hold at least that many.
inline void AddRun(FieldList& fields, uint32_t length, const uint8_t* data) {
  fields.push_back(length);
  fields.insert(fields.end(), data, data + length);
}

// Messages with no fields flatten to an empty list, so a recorded Call for them can differ from
// another only by its handler name and fromThisProtocol.
inline FieldList Fields(const CQryInfo&) {
  return {};
}
inline FieldList Fields(const CReqReset&) {
  return {};
}
inline FieldList Fields(const CReqUpdRefChecksum&) {
  return {};
}
// The template's Type is pushed before the status, so acknowledgements of two types with the same
// status still flatten differently. For example, Type 5 with status 0 gives {5, 0}.
template <uint32_t Type>
FieldList Fields(const CAck<Type>& m) {
  return {Type, m.status};
}
inline FieldList Fields(const CReqXfrBegin& m) {
  return {m.memory, m.index, m.address, m.size};
}
inline FieldList Fields(const CReqXfrEnd& m) {
  return {m.checksum};
}
inline FieldList Fields(const CReqErase& m) {
  return {m.memory, m.index, m.block};
}
inline FieldList Fields(const CReqChecksum& m) {
  return {m.memory, m.index, m.address, m.size};
}
inline FieldList Fields(const CRpyChecksum& m) {
  return {m.status, m.checksum};
}
inline FieldList Fields(const CReqMemDump& m) {
  return {m.memory, m.index, m.address, m.size};
}
inline FieldList Fields(const CAckMemWrite& m) {
  return {m.status, m.info0};
}

// Only the data run is kept: its length first, then its bytes.
inline FieldList Fields(const CReqXfrData& m) {
  FieldList fields;
  AddRun(fields, m.length, m.data);
  return fields;
}

// The status comes before the run. The run's leading length keeps the status apart from the data
// bytes when two lists are compared.
inline FieldList Fields(const CAckMemDump& m) {
  FieldList fields{m.status};
  AddRun(fields, m.length, m.data);
  return fields;
}

// The protocol the message was built with decides whether info0 travels, so the same field values
// flatten differently under protocols of different versions. At version 0, memory 1, index 0,
// address 256 and a two-byte run give {1, 0, 256, 2, b0, b1}. From version 1 on, info0 goes in
// after 256.
inline FieldList Fields(const CReqMemWrite& m) {
  FieldList fields{m.memory, m.index, m.address};
  if (m.GetProtocol()->GetVersion() >= 1) fields.push_back(m.info0);
  AddRun(fields, m.length, m.data);
  return fields;
}

// Each description adds its count and then, per entry, info0, info1 and eraseBlockSize. From
// version 3 on, every stored character of name and then info2 follow. Entries are indexed only for
// counts up to kMaxEntries, so i always stays below that bound.
inline FieldList Fields(const CRpyInfo& m) {
  const bool named = m.GetProtocol()->GetVersion() >= 3;
  FieldList fields;
  for (const CMemoryDescription& description : m.descriptions) {
    fields.push_back(description.count);
    // A count above kMaxEntries is still recorded, so an oversized count shows up in the
    // comparison, but none of its entries are read.
    if (description.count > CMemoryDescription::kMaxEntries) continue;
    for (uint32_t i = 0; i < description.count; ++i) {
      const CMemoryEntry& entry = description.entries[i];
      fields.insert(fields.end(), {entry.info0, entry.info1, entry.eraseBlockSize});
      if (!named) continue;
      for (char c : entry.name) fields.push_back(static_cast<uint8_t>(c));
      fields.push_back(entry.info2);
    }
  }
  return fields;
}

// Every handler override ends in Record, so calls holds one Call per delivered message, in
// delivery order. Two handlers also keep side records that tests inspect next to calls.
class CRecordingIT final : public CITBase {
 public:
  // One handler call. A sent message and the received one compare equal when the handler matches
  // and Fields gives the same list.
  struct Call {
    std::string handler;
    FieldList fields;
    bool fromThisProtocol;  // the message was built with the receiving protocol
  };

  using CITBase::CITBase;

  void OnReqUpdRefChecksum(const CReqUpdRefChecksum& m) override {
    Record("OnReqUpdRefChecksum", m);
  }
  void OnReqChecksum(const CReqChecksum& m) override { Record("OnReqChecksum", m); }
  void OnReqMemWrite(const CReqMemWrite& m) override { Record("OnReqMemWrite", m); }
  void OnReqMemDump(const CReqMemDump& m) override { Record("OnReqMemDump", m); }
  void OnReqReset(const CReqReset& m) override { Record("OnReqReset", m); }
  void OnReqErase(const CReqErase& m) override { Record("OnReqErase", m); }
  void OnReqXfrEnd(const CReqXfrEnd& m) override { Record("OnReqXfrEnd", m); }
  void OnReqXfrData(const CReqXfrData& m) override {
    // Only the pointer is stored, not the bytes it points at. It is therefore meaningful only
    // while the buffer the message was decoded from is alive.
    xfrData.push_back(m.data);
    Record("OnReqXfrData", m);
  }
  void OnReqXfrBegin(const CReqXfrBegin& m) override { Record("OnReqXfrBegin", m); }
  void OnQryInfo(const CQryInfo& m) override { Record("OnQryInfo", m); }
  void OnAckUpdRefChecksum(const CAckUpdRefChecksum& m) override {
    Record("OnAckUpdRefChecksum", m);
  }
  void OnRpyChecksum(const CRpyChecksum& m) override { Record("OnRpyChecksum", m); }
  void OnAckMemWrite(const CAckMemWrite& m) override { Record("OnAckMemWrite", m); }
  void OnAckMemDump(const CAckMemDump& m) override { Record("OnAckMemDump", m); }
  void OnAckReset(const CAckReset& m) override { Record("OnAckReset", m); }
  void OnAckErase(const CAckErase& m) override { Record("OnAckErase", m); }
  void OnAckXfrEnd(const CAckXfrEnd& m) override { Record("OnAckXfrEnd", m); }
  void OnAckXfrData(const CAckXfrData& m) override { Record("OnAckXfrData", m); }
  void OnAckXfrBegin(const CAckXfrBegin& m) override { Record("OnAckXfrBegin", m); }
  void OnRpyInfo(const CRpyInfo& m) override {
    // The copy is pushed before Record. The n-th RpyInfo entry in calls thus pairs with infos[n -
    // 1], counting only RpyInfo calls.
    infos.push_back(m);
    Record("OnRpyInfo", m);
  }

  std::vector<Call> calls;
  std::vector<CRpyInfo> infos;          // whole copies, for the entries' details
  std::vector<const uint8_t*> xfrData;  // where each decoded data run pointed

 private:
  // Fields is chosen by overload on the static Message type, so a new handler compiles only once a
  // Fields overload exists for its message. fromThisProtocol is true only when the message's
  // protocol pointer is this very object.
  template <class Message>
  void Record(const char* handler, const Message& m) {
    calls.push_back({handler, Fields(m), m.GetProtocol() == this});
  }
};

// A port that never codes: words, dwords and runs travel as plain bytes.
class CPlainPort final : public Efra::Port::CPortMIDI {
 public:
  using CPortMIDI::CPortMIDI;

  // The base still begins the frame, but it is given no place to report coding. Whenever a caller
  // asks, it is told false.
  void EncodeBegin(Port::CProtocolBase* protocol, CMsgBuffer& buffer, uint32_t type,
                   bool* coded) override {
    CPortMIDI::EncodeBegin(protocol, buffer, type, nullptr);
    if (coded != nullptr) *coded = false;
  }
  // Whatever coded flag the base read into the header is overwritten with false, after the base
  // has filled the rest of it.
  void DecodeBegin(Port::CProtocolBase* protocol, CMsgBuffer& buffer, uint32_t type,
                   Port::CMsgHeader* header) override {
    CPortMIDI::DecodeBegin(protocol, buffer, type, header);
    if (header != nullptr) header->coded = false;
  }
};

// A frame from the drum to the application's port, with its checksum.
inline std::vector<uint8_t> Frame(uint8_t version, uint8_t type,
                                  const std::vector<uint8_t>& payload) {
  // Layout: seven header bytes, the payload, a checksum byte over everything before it, then F7.
  // An empty payload gives 9 bytes: the checksum at index 7 is computed over bytes 0 to 6, and F7
  // sits at index 8.
  const uint8_t header[] = {0xF0, 0x33, 0x7F, 0x1A, 0x02, version, type};
  std::vector<uint8_t> frame(sizeof header + payload.size() + 2);
  std::copy(std::begin(header), std::end(header), frame.begin());
  std::copy(payload.begin(), payload.end(), frame.begin() + sizeof header);
  const size_t n = frame.size();
  frame[n - 2] = Port::FrameChecksum(frame.data(), n - 2);
  frame[n - 1] = 0xF7;
  return frame;
}

// Receives the frame from storage of exactly its size, so that AddressSanitizer
// reports any read past its end.
inline uint32_t Deliver(Port::CPortBase& port, const std::vector<uint8_t>& frame) {
  // The copy is exactly as long as the frame. CMsgBuffer takes its size in bits, so a 9-byte frame
  // is handed over as 72. The port's Receive result is returned unchanged.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
  std::copy(frame.begin(), frame.end(), exact.get());
  CMsgBuffer buffer(exact.get(), static_cast<uint32_t>(frame.size() * 8));
  return port.Receive(buffer);
}

// Encodes the message into storage as large as the port's largest message.
template <class Message>
std::vector<uint8_t> Encoded(Message& message) {
  // Encode's result is taken as the message length in bytes, and the storage is cut to it. The
  // size is given in bits, as in Deliver.
  std::vector<uint8_t> storage(1024);
  CMsgBuffer buffer(storage.data(), static_cast<uint32_t>(storage.size() * 8));
  storage.resize(message.Encode(buffer));
  return storage;
}

}  // namespace Haln::Protocol::IT
