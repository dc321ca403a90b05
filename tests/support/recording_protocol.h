// A protocol for port tests: any number and version, keeping what it is given.
#pragma once

#include <vector>

#include "port/protocol_base.h"

namespace Drovik::Test {

class CRecordingProtocol : public Haln::Port::CProtocolBase {
 public:
  CRecordingProtocol(Haln::Port::CPortBase* port, uint32_t number, uint32_t version = 0)
      : CProtocolBase(port, version), number_(number) {}

  void Dispatch(Haln::Port::CMsgBuffer& buffer, const Haln::Port::CMsgHeader& header) override {
    headers.push_back(header);
    positions.push_back(buffer.GetPos());
  }
  bool AsksForSent() const override { return asksForSent; }
  void OnSent(int32_t sequence) override { sent.push_back(sequence); }
  uint32_t GetNumber() const override { return number_; }

  std::vector<Haln::Port::CMsgHeader> headers;
  std::vector<uint32_t> positions;  // where the buffer stood at dispatch
  std::vector<int32_t> sent;
  bool asksForSent = true;

 private:
  uint32_t number_;
};

}  // namespace Drovik::Test
