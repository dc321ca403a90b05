// The two archives a message's field list is visited with: the writer puts the
// fields into a frame being encoded, the reader takes them from a frame being
// decoded. A message names its fields once, in wire order, in a template
// Fields(archive), so that its encoding and its decoding cannot drift apart.
//
// Word and dword fields are coded when the message is (see coded_fields.h);
// byte fields never are. A field stored wider than it travels is cut to the
// wire's width when written.
#pragma once

#include <algorithm>
#include <cstdint>

#include "port/msg_buffer.h"
#include "port/protocol_base.h"
#include "protocol/coded_fields.h"

namespace Haln::Port {

class CFieldWriter {
 public:
  static constexpr bool kReads = false;

  CFieldWriter(CMsgBuffer& buffer, bool coded) : buffer_(buffer), coded_(coded) {}

  template <class T>
  void Word(const T& field) {
    WriteWordField(buffer_, static_cast<uint16_t>(field), coded_);
  }
  template <class T>
  void Dword(const T& field) {
    WriteDwordField(buffer_, static_cast<uint32_t>(field), coded_);
  }
  // Travels unmasked, even in a coded message: whoever fills it keeps it below
  // 0x80 when the receiver needs SysEx data.
  template <class T>
  void Byte(const T& field) {
    buffer_.WriteByte(static_cast<uint8_t>(field));
  }
  // Bit 7 cleared, always.
  template <class T>
  void SevenBitByte(const T& field) {
    buffer_.WriteByte(static_cast<uint8_t>(field & 0x7F));
  }
  // Bit 7 cleared in a coded message, so that it stays SysEx data.
  template <class T>
  void DataByte(const T& field) {
    coded_ ? SevenBitByte(field) : Byte(field);
  }
  // A byte count; only a received one is held to the limit.
  void CountByte(const uint32_t& count, uint32_t) { Byte(count); }
  // The length bytes of a run, coded when the message is.
  void Run(const uint8_t* const& data, uint32_t length) { WriteRun(buffer_, data, length, coded_); }
  // The first length characters of the text, which holds at least that many.
  template <size_t N>
  void Text(const char (&text)[N], uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) Byte(text[i]);
  }
  // Only a reader checks that the rest of the frame holds so many bytes.
  void Expect(uint64_t) {}
  // A writer never stops early.
  bool Overrun() const { return false; }

 private:
  CMsgBuffer& buffer_;
  bool coded_;
};

class CFieldReader {
 public:
  static constexpr bool kReads = true;

  CFieldReader(CMsgBuffer& buffer, bool coded, const CProtocolBase* protocol)
      : buffer_(buffer), coded_(coded), protocol_(protocol) {}

  template <class T>
  void Word(T& field) {
    field = static_cast<T>(ReadWordField(buffer_, coded_));
  }
  template <class T>
  void Dword(T& field) {
    field = static_cast<T>(ReadDwordField(buffer_, coded_));
  }
  // Every kind of byte reads back as it travels.
  template <class T>
  void Byte(T& field) {
    field = static_cast<T>(buffer_.ReadByte());
  }
  template <class T>
  void SevenBitByte(T& field) {
    Byte(field);
  }
  template <class T>
  void DataByte(T& field) {
    Byte(field);
  }
  // A count above the limit is taken as the limit.
  void CountByte(uint32_t& count, uint32_t limit) {
    count = std::min<uint32_t>(buffer_.ReadByte(), limit);
  }
  // Coded, the bytes are unpacked into the shared run buffer; plain, they stay
  // in the received frame. Either way they are valid during the handler call.
  void Run(const uint8_t*& data, uint32_t length) { data = ReadRun(buffer_, length, coded_); }
  // Keeps what fits with its terminating zero; the rest of the text is left
  // unread.
  template <size_t N>
  void Text(char (&text)[N], uint32_t length) {
    const uint32_t kept = std::min<uint32_t>(length, N - 1);
    for (uint32_t i = 0; i < kept; ++i) Byte(text[i]);
    text[kept] = '\0';
  }
  // A count that announces more bytes than the rest of the frame holds makes
  // the message a short frame, dropped like one whose fields ran past the end,
  // even when the fields themselves leave those bytes unread.
  void Expect(uint64_t bytes);
  // Reading stops at the first field that ran past the frame.
  bool Overrun() const { return buffer_.Overrun(); }

 private:
  CMsgBuffer& buffer_;
  bool coded_;
  const CProtocolBase* protocol_;
};

}  // namespace Haln::Port
