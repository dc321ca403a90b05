// The display protocol's messages (protocol 6, version 1). Every payload is
// plain, whatever the port: a dword is 4 bytes big-endian, a byte one byte.
// Byte fields and characters travel unchanged, so they must stay below 0x80.
// Each message's Fields lists its payload in wire order.
#pragma once

#include <algorithm>
#include <cstdint>

#include "port/wire.h"
#include "protocol/msg_base.h"
#include "protocol/msg_names.h"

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

constexpr Port::CMessageName kMessageNames[] = {
    {kReqBegin, "CReqBegin"}, {kAckBegin, "CAckBegin"},       {kReqEnd, "CReqEnd"},
    {kAckEnd, "CAckEnd"},     {kQryInfo, "CQryInfo"},         {kRpyInfo, "CRpyInfo"},
    {kReqText, "CReqText"},   {kReqProgress, "CReqProgress"},
};

// The class name of the message of this type, or nullptr for a type this
// protocol does not have.
constexpr const char* MessageName(uint32_t type) {
  return Port::FindName(kMessageNames, type);
}

// The instrument describes at most this many display items.
constexpr uint32_t kMaxDisplayItems = 8;
// A text is sent with at most this many characters; a received one keeps one
// fewer, so that it fits with its terminating zero.
constexpr uint32_t kMaxTextLength = 33;
constexpr uint32_t kMaxReceivedTextLength = kMaxTextLength - 1;

template <class Derived, uint32_t Type>
using CUIMsg = Port::CFieldsMsg<Derived, Type, Port::Coding::kPlain>;

// One area of the instrument's display. Kinds other than 0, and columns, are
// the instrument's business: they are kept and passed on unchanged.
struct DisplayItem {
  uint32_t kind = 0;
  uint32_t rows = 0;
  uint32_t columns = 0;

  template <class A>
  void Fields(A& a) {
    a.Byte(kind);
    a.Byte(rows);
    a.Byte(columns);
  }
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

// The instrument's answers to CReqBegin and CReqEnd differ only in their type
// number; result 0 is success.
template <uint32_t Type>
class CResultAck : public CUIMsg<CResultAck<Type>, Type> {
 public:
  CResultAck(CProtocolBase* protocol, uint32_t result = 0)
      : CUIMsg<CResultAck<Type>, Type>(protocol), result(result) {}

  template <class A>
  void Fields(A& a) {
    a.Dword(result);
  }

  uint32_t result;
};

class CAckBegin : public CResultAck<kAckBegin> {
 public:
  using CResultAck::CResultAck;
};

class CAckEnd : public CResultAck<kAckEnd> {
 public:
  using CResultAck::CResultAck;
};

// The display items the instrument offers. Count is written as given, with at
// most 8 items after it; a received count above 8 is reduced to 8 and the
// further items are left unread.
class CRpyInfo : public CUIMsg<CRpyInfo, kRpyInfo> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Dword(result);
    a.CountByte(count, kMaxDisplayItems);
    const uint32_t sent = std::min(count, kMaxDisplayItems);
    a.Expect(uint64_t{sent} * 3);
    for (uint32_t i = 0; i < sent; ++i) items[i].Fields(a);
  }

  uint32_t result = 1;
  uint32_t count = 0;
  DisplayItem items[kMaxDisplayItems] = {};
};

// What goes into a display item begins with where it goes.
template <class Derived, uint32_t Type>
class CPlacedMsg : public CUIMsg<Derived, Type> {
 public:
  using CUIMsg<Derived, Type>::CUIMsg;

  uint32_t item = 0;
  uint32_t row = 0;
  uint32_t column = 0;

 protected:
  template <class A>
  void PlaceFields(A& a) {
    a.Byte(item);
    a.Byte(row);
    a.Byte(column);
  }
};

// A line of text for a display item. The text need not be terminated when it
// fills all 33 characters; a decoded text always is.
class CReqText : public CPlacedMsg<CReqText, kReqText> {
 public:
  using CPlacedMsg::CPlacedMsg;

  // A received text longer than 32 characters keeps its first 32.
  template <class A>
  void Fields(A& a) {
    PlaceFields(a);
    uint32_t length = TextLength(text);
    a.Dword(length);
    a.Expect(length);
    a.Text(text, length);
  }

  // Copies at most 33 characters of value.
  void SetText(const char* value);

  char text[kMaxTextLength] = {};

 private:
  // The characters before the terminating zero, or all 33 when none.
  static uint32_t TextLength(const char* text);
};

// A progress value, 0 to 100 percent, for a display item.
class CReqProgress : public CPlacedMsg<CReqProgress, kReqProgress> {
 public:
  using CPlacedMsg::CPlacedMsg;

  template <class A>
  void Fields(A& a) {
    PlaceFields(a);
    a.Byte(percent);
  }

  uint32_t percent = 0;
};

}  // namespace Haln::Protocol::UI
