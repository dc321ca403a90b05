// The display protocol's messages (protocol 6, version 1). Every payload is
// plain, whatever the port: a dword (d) is 4 bytes big-endian, a byte (b) one
// byte. Payloads, in wire order:
//
//   type  message       payload
//   0     CReqBegin     -
//   1     CAckBegin     result d
//   2     CReqEnd       -
//   3     CAckEnd       result d
//   4     CQryInfo      -
//   5     CRpyInfo      result d, count b, min(count, 8) x (kind b, rows b, columns b)
//   6     CReqText      item b, row b, column b, length d (at most 33), length x character b
//   7     CReqProgress  item b, row b, column b, percent b
//
// Byte fields and characters travel unchanged, so they must stay below 0x80.
#pragma once

#include <cstdint>

#include "port/wire.h"
#include "protocol/msg_base.h"

namespace Haln::Protocol::UI {

using Port::CMsgBase;
using Port::CMsgBuffer;
using Port::CProtocolBase;

enum UIType : uint32_t {
  kReqBegin = 0,
  kAckBegin = 1,
  kReqEnd = 2,
  kAckEnd = 3,
  kQryInfo = 4,
  kRpyInfo = 5,
  kReqText = 6,
  kReqProgress = 7,
};

// The instrument describes at most this many display items.
constexpr uint32_t kMaxDisplayItems = 8;
// A text is sent with at most this many characters; a received one keeps one
// fewer, so that it fits with its terminating zero.
constexpr uint32_t kMaxTextLength = 33;
constexpr uint32_t kMaxReceivedTextLength = kMaxTextLength - 1;

// One area of the instrument's display. Kinds other than 0, and columns, are
// the instrument's business: they are kept and passed on unchanged.
struct DisplayItem {
  uint32_t kind = 0;
  uint32_t rows = 0;
  uint32_t columns = 0;
};

class CReqBegin : public Port::CEmptyMsg<kReqBegin> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

class CReqEnd : public Port::CEmptyMsg<kReqEnd> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

class CQryInfo : public Port::CEmptyMsg<kQryInfo> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

// The instrument's answer to CReqBegin; result 0 is success.
class CAckBegin : public CMsgBase {
 public:
  CAckBegin(CProtocolBase* protocol, uint32_t result = 0) : CMsgBase(protocol), result(result) {}
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t result;
};

// The instrument's answer to CReqEnd; result 0 is success.
class CAckEnd : public CMsgBase {
 public:
  CAckEnd(CProtocolBase* protocol, uint32_t result = 0) : CMsgBase(protocol), result(result) {}
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t result;
};

// The display items the instrument offers. Count is written as given, with at
// most 8 items after it; a received count above 8 is reduced to 8 and the
// further items are left unread.
class CRpyInfo : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t result = 1;
  uint32_t count = 0;
  DisplayItem items[kMaxDisplayItems] = {};
};

// A line of text for a display item. The text need not be terminated when it
// fills all 33 characters; a decoded text always is.
class CReqText : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  // Copies at most 33 characters of value.
  void SetText(const char* value);

  uint32_t item = 0;
  uint32_t row = 0;
  uint32_t column = 0;
  char text[kMaxTextLength] = {};
};

// A progress value, 0 to 100 percent, for a display item.
class CReqProgress : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t item = 0;
  uint32_t row = 0;
  uint32_t column = 0;
  uint32_t percent = 0;
};

}  // namespace Haln::Protocol::UI
