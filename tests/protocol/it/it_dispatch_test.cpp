// Image-transfer frames on their way in: which reach which handler, with what,
// and which are dropped unseen.
#include <gtest/gtest.h>

#include "port/port_errors.h"
#include "protocol/coded_fields.h"
#include "tests/protocol/it/recording_it.h"
#include "tests/support/bytes.h"

namespace Haln::Protocol::IT {
namespace {

using Drovik::Test::Bytes;
using Efra::Port::CPortMIDI;
using Port::kPortOk;

// Crosses a seven-byte group and holds every top bit pattern.
const uint8_t kData[] = {0x00, 0x7F, 0x80, 0xFF, 0x61, 0x62, 0x63, 0x01, 0xFE};
constexpr uint32_t kDataSize = sizeof kData;

// For each message class: its type number, its handler, and field values that
// use the whole width of every field that travels.
template <class Message>
struct Sample;

// Shared by the acknowledgements, which carry only a status. A specialization inherits kType and
// Fill and adds only its handler name.
template <uint32_t Type>
struct AckSample {
  static constexpr uint32_t kType = Type;
  template <class Ack>
  static void Fill(Ack& m) {
    // 0xBEEF sets the top bit of a 16-bit status; the reply tests decode at most 0xFFFF from a
    // status.
    m.status = 0xBEEF;
  }
};

template <>
struct Sample<CQryInfo> {
  static constexpr uint32_t kType = 0;
  static constexpr const char* kHandler = "OnQryInfo";
  static void Fill(CQryInfo&) {}
};

template <>
struct Sample<CRpyInfo> {
  static constexpr uint32_t kType = 1;
  static constexpr const char* kHandler = "OnRpyInfo";
  // Description 0 holds fewer entries than fit, description 1 exactly kMaxEntries, and description
  // 2 one more than fit.
  static void Fill(CRpyInfo& m) {
    m.descriptions[0].count = 2;
    m.descriptions[1].count = CMemoryDescription::kMaxEntries;
    m.descriptions[2].count = CMemoryDescription::kMaxEntries + 1;  // travels without entries
    // n counts entries across all three descriptions, so every entry and every name byte gets a
    // different value. The loop also fills entries beyond a description's count.
    uint32_t n = 0;
    for (CMemoryDescription& description : m.descriptions) {
      for (CMemoryEntry& entry : description.entries) {
        ++n;
        // Each entry mixes high and low 32-bit values, two of them with the top bit set, and
        // leaves name empty until the next line fills it.
        entry = {0xF0000000 + n, 0x00400000 + n, 0x1000 * n, {}, 0x80000000 | n};
        // c - entry.name is the character's index, so names start at 0xC0 + n and every character
        // has its top bit set.
        for (char& c : entry.name) c = static_cast<char>(0xC0 + n + (&c - entry.name));
      }
    }
  }
};

template <>
struct Sample<CReqXfrBegin> {
  static constexpr uint32_t kType = 2;
  static constexpr const char* kHandler = "OnReqXfrBegin";
  static void Fill(CReqXfrBegin& m) {
    // Both 16-bit fields and the size have their top bit set, and address differs in every byte.
    m.memory = 0xFFFE, m.index = 0x8001, m.address = 0xFEDCBA98, m.size = 0x80000001;
  }
};

template <>
struct Sample<CAckXfrBegin> : AckSample<3> {
  static constexpr const char* kHandler = "OnAckXfrBegin";
};

template <>
struct Sample<CReqXfrData> {
  static constexpr uint32_t kType = 4;
  static constexpr const char* kHandler = "OnReqXfrData";
  static void Fill(CReqXfrData& m) { m.length = kDataSize, m.data = kData; }
};

template <>
struct Sample<CAckXfrData> : AckSample<5> {
  static constexpr const char* kHandler = "OnAckXfrData";
};

template <>
struct Sample<CReqXfrEnd> {
  static constexpr uint32_t kType = 6;
  static constexpr const char* kHandler = "OnReqXfrEnd";
  static void Fill(CReqXfrEnd& m) { m.checksum = 0xC3A5; }
};

template <>
struct Sample<CAckXfrEnd> : AckSample<7> {
  static constexpr const char* kHandler = "OnAckXfrEnd";
};

template <>
struct Sample<CReqErase> {
  static constexpr uint32_t kType = 8;
  static constexpr const char* kHandler = "OnReqErase";
  // Every bit of index and block is set.
  static void Fill(CReqErase& m) { m.memory = kMemoryData, m.index = 0xFFFF, m.block = 0xFFFFFFFF; }
};

template <>
struct Sample<CAckErase> : AckSample<9> {
  static constexpr const char* kHandler = "OnAckErase";
};

template <>
struct Sample<CReqReset> {
  static constexpr uint32_t kType = 10;
  static constexpr const char* kHandler = "OnReqReset";
  static void Fill(CReqReset&) {}
};

template <>
struct Sample<CAckReset> : AckSample<11> {
  static constexpr const char* kHandler = "OnAckReset";
};

template <>
struct Sample<CReqChecksum> {
  static constexpr uint32_t kType = 12;
  static constexpr const char* kHandler = "OnReqChecksum";
  static void Fill(CReqChecksum& m) {
    // Here memory and index are byte-wide with the top bit set; the request frame tests show that
    // this message writes them unmasked.
    m.memory = 0x85, m.index = 0xFE, m.address = 0x12345678, m.size = 0x9ABCDEF0;
  }
};

template <>
struct Sample<CRpyChecksum> {
  static constexpr uint32_t kType = 13;
  static constexpr const char* kHandler = "OnRpyChecksum";
  // The reply tests show the status byte read unmasked, so 0x81 must come back whole.
  static void Fill(CRpyChecksum& m) { m.status = 0x81, m.checksum = 0xDEADBEEF; }
};

template <>
struct Sample<CReqMemDump> {
  static constexpr uint32_t kType = 14;
  static constexpr const char* kHandler = "OnReqMemDump";
  static void Fill(CReqMemDump& m) {
    // Every byte of every field differs, so a field written in the wrong place or byte order shows
    // up.
    m.memory = 0x0102, m.index = 0x0304, m.address = 0x05060708, m.size = 0x090A0B0C;
  }
};

template <>
struct Sample<CAckMemDump> {
  static constexpr uint32_t kType = 15;
  static constexpr const char* kHandler = "OnAckMemDump";
  static void Fill(CAckMemDump& m) { m.status = 0x7FFF, m.length = kDataSize, m.data = kData; }
};

template <>
struct Sample<CReqMemWrite> {
  static constexpr uint32_t kType = 16;
  static constexpr const char* kHandler = "OnReqMemWrite";
  static void Fill(CReqMemWrite& m) {
    m.memory = 0x4321, m.index = 0x8765, m.address = 0xA0B0C0D0, m.info0 = 0x11223344;
    m.length = kDataSize, m.data = kData;
  }
};

template <>
struct Sample<CAckMemWrite> {
  static constexpr uint32_t kType = 17;
  static constexpr const char* kHandler = "OnAckMemWrite";
  static void Fill(CAckMemWrite& m) { m.status = 0x1234, m.info0 = 0xCAFEF00D; }
};

template <>
struct Sample<CReqUpdRefChecksum> {
  static constexpr uint32_t kType = 18;
  static constexpr const char* kHandler = "OnReqUpdRefChecksum";
  static void Fill(CReqUpdRefChecksum&) {}
};

template <>
struct Sample<CAckUpdRefChecksum> : AckSample<19> {
  static constexpr const char* kHandler = "OnAckUpdRefChecksum";
};

// Both kinds of port take the id 0x1A. A plain port writes words and dwords as big-endian bytes,
// while the coded CPortMIDI writes the coded forms the byte tests show.
std::unique_ptr<CPortMIDI> MakePort(bool coded) {
  if (coded) return std::make_unique<CPortMIDI>(0x1A);
  return std::make_unique<CPlainPort>(0x1A);
}

template <class Message>
class ITMessageTest : public testing::Test {};

using AllMessages =
    testing::Types<CQryInfo, CRpyInfo, CReqXfrBegin, CAckXfrBegin, CReqXfrData, CAckXfrData,
                   CReqXfrEnd, CAckXfrEnd, CReqErase, CAckErase, CReqReset, CAckReset, CReqChecksum,
                   CRpyChecksum, CReqMemDump, CAckMemDump, CReqMemWrite, CAckMemWrite,
                   CReqUpdRefChecksum, CAckUpdRefChecksum>;
TYPED_TEST_SUITE(ITMessageTest, AllMessages);

// Each message class goes through both port kinds and all four accepted versions. A fresh port per
// pass keeps earlier registrations out.
TYPED_TEST(ITMessageTest, ReachesItsHandlerWithTheFieldsItWasSentWith) {
  using Expected = Sample<TypeParam>;
  for (const bool coded : {true, false}) {
    for (const uint32_t version : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << (coded ? "coded" : "plain") << ", version " << version);
      const auto port = MakePort(coded);
      // Sender and receiver share the port and the version, but only the receiver is registered,
      // so the one frame reaches it alone. The message is built on the sender.
      CRecordingIT sender(port.get(), version), receiver(port.get(), version);
      port->Register(&receiver);
      TypeParam sent(&sender);
      Expected::Fill(sent);
      const std::vector<uint8_t> frame = Encoded(sent);
      // Nine bytes is the shortest frame: F0, 33 7F 1A, the protocol byte, version, type, the byte
      // before F7, and F7.
      ASSERT_GE(frame.size(), 9u);
      EXPECT_EQ(frame[5], version);
      EXPECT_EQ(frame[6], Expected::kType);

      // Deliver reports kPortOk here; the handler count below is what shows the frame was
      // accepted.
      ASSERT_EQ(Deliver(*port, frame), kPortOk);
      ASSERT_EQ(receiver.calls.size(), 1u);
      EXPECT_EQ(receiver.calls[0].handler, Expected::kHandler);
      EXPECT_EQ(receiver.calls[0].fields, Fields(sent));
      EXPECT_TRUE(receiver.calls[0].fromThisProtocol);
    }
  }
}

// Only versions 1 and 3 are cut, on both ports.
TYPED_TEST(ITMessageTest, OnlyTheCompleteFrameReachesTheHandler) {
  for (const bool coded : {true, false}) {
    for (const uint32_t version : {1u, 3u}) {
      SCOPED_TRACE(testing::Message() << (coded ? "coded" : "plain") << ", version " << version);
      const auto port = MakePort(coded);
      CRecordingIT receiver(port.get(), version);
      port->Register(&receiver);
      TypeParam sent(&receiver);
      Sample<TypeParam>::Fill(sent);
      const std::vector<uint8_t> frame = Encoded(sent);
      // The payload is the frame without its seven header bytes and its last two: the byte before
      // F7, and F7 itself.
      const std::vector<uint8_t> payload(frame.begin() + 7, frame.end() - 2);
      // Every shorter payload, down to empty, is framed afresh with the same version and type and
      // must be dropped. For a message with an empty payload the loop does not run, and only the
      // full frame is checked.
      for (size_t cut = 1; cut <= payload.size(); ++cut) {
        const std::vector<uint8_t> shorter(payload.begin(), payload.end() - cut);
        ASSERT_EQ(Deliver(*port, Frame(frame[5], frame[6], shorter)), kPortOk);
      }
      EXPECT_TRUE(receiver.calls.empty());
      // The full frame still reaches the handler, so the drops came from the cuts, not from the
      // port or the receiver.
      ASSERT_EQ(Deliver(*port, frame), kPortOk);
      EXPECT_EQ(receiver.calls.size(), 1u);
    }
  }
}

class ITDispatchTest : public testing::Test {
 protected:
  void SetUp() override { port_.Register(&it_); }

  CPortMIDI port_{0x1A};
  // The recorder decodes with the version-1 layout.
  CRecordingIT it_{&port_, 1};
};

TEST_F(ITDispatchTest, AcceptsVersionsZeroToThreeAndTypesZeroToNineteenOnly) {
  const struct {
    const char* frame;
    bool handled;
  } cases[] = {
      {"F0 33 7F 1A 02 00 00 2D F7", true},            // version 0
      {"F0 33 7F 1A 02 01 00 34 F7", true},            // version 1
      {"F0 33 7F 1A 02 02 00 1E F7", true},            // version 2
      {"F0 33 7F 1A 02 03 00 07 F7", true},            // version 3
      {"F0 33 7F 1A 02 04 00 4B F7", false},           // version 4
      {"F0 33 7F 1A 02 7F 00 21 F7", false},           // version 0x7F
      {"F0 33 7F 1A 02 01 14 00 00 00 2F F7", false},  // type 20, shaped as an acknowledgement
      {"F0 33 7F 1A 02 01 7F 73 F7", false},           // type 0x7F
  };
  // Deliver returns kPortOk for accepted and dropped frames alike. Only the recorder's calls tell
  // them apart, so calls is cleared before each case.
  for (const auto& c : cases) {
    it_.calls.clear();
    ASSERT_EQ(Deliver(port_, Bytes(c.frame)), kPortOk) << c.frame;
    EXPECT_EQ(it_.calls.size(), c.handled ? 1u : 0u) << c.frame;
    if (c.handled && !it_.calls.empty()) {
      EXPECT_EQ(it_.calls[0].handler, "OnQryInfo");
    }
  }
}

// The frame's version byte decides only acceptance; the version-1 receiver reads every accepted
// frame with its own layout.
TEST_F(ITDispatchTest, AFrameOfAnotherAcceptedVersionIsDecodedWithTheReceiversLayout) {
  const struct {
    const char* frame;
    const char* handler;
    FieldList fields;
  } cases[] = {
      // version 0 and version 3 frames of the version-1 CRpyInfo bytes
      {"F0 33 7F 1A 02 00 01 00 00 20 00 00 00 00 00 00 01 00 00 00 00 00 02 00 00 "
       "00 00 00 00 00 00 66 F7",
       "OnRpyInfo",
       {1, 0, 0x40000, 4096, 0, 0}},
      {"F0 33 7F 1A 02 03 01 00 00 20 00 00 00 00 00 00 01 00 00 00 00 00 02 00 00 "
       "00 00 00 00 00 00 14 F7",
       "OnRpyInfo",
       {1, 0, 0x40000, 4096, 0, 0}},
      // a version-0 frame carrying info0: the version-1 receiver reads it
      {"F0 33 7F 1A 02 00 10 00 00 00 00 00 00 00 00 04 00 00 00 00 00 00 38 00 00 00 00 "
       "18 30 58 4C 30 46 F7",
       "OnReqMemWrite",
       {0, 0, 0x2000, 7, 3, 0x61, 0x62, 0x63}},
  };
  // The RpyInfo fields are the count 1, info0 0, info1 0x40000, eraseBlockSize 4096, then the two
  // empty counts. The ReqMemWrite fields are memory 0, index 0, address 0x2000, info0 7, length 3
  // and the bytes of "abc", read from what is the version-1 payload of the message tests.
  for (const auto& c : cases) {
    it_.calls.clear();
    ASSERT_EQ(Deliver(port_, Bytes(c.frame)), kPortOk) << c.frame;
    ASSERT_EQ(it_.calls.size(), 1u) << c.frame;
    EXPECT_EQ(it_.calls[0].handler, c.handler);
    EXPECT_EQ(it_.calls[0].fields, c.fields) << c.frame;
  }
}

// A data message of n bytes 0, 1, 2 ... for each message that carries a run.
struct RunMessage {
  // The handler name the recorder reports for the message.
  const char* handler;
  // Builds the message on the given protocol with a run of n bytes from data, and returns the
  // encoded frame.
  std::vector<uint8_t> (*encode)(CITBase* protocol, const uint8_t* data, uint32_t n);
};

// The three messages that carry a length and a run of bytes.
const RunMessage kRunMessages[] = {
    {"OnReqXfrData",
     [](CITBase* it, const uint8_t* data, uint32_t n) {
       CReqXfrData m(it);
       m.length = n, m.data = data;
       return Encoded(m);
     }},
    {"OnAckMemDump",
     [](CITBase* it, const uint8_t* data, uint32_t n) {
       CAckMemDump m(it);
       m.length = n, m.data = data;
       return Encoded(m);
     }},
    {"OnReqMemWrite",
     [](CITBase* it, const uint8_t* data, uint32_t n) {
       CReqMemWrite m(it);
       m.length = n, m.data = data;
       return Encoded(m);
     }},
};

TEST_F(ITDispatchTest, ACodedRunFillsTheSharedBufferButNeverGoesPastIt) {
  // One byte more than the shared buffer holds, filled with the pattern 1, 8, 15 and so on.
  std::vector<uint8_t> data(Port::kSharedRunSize + 1);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  // The three-byte XfrData frame of the message tests. Its recorded run pointer is where coded
  // runs are unpacked, and the test takes that place to be the same for all later runs.
  ASSERT_EQ(Deliver(port_, Bytes("F0 33 7F 1A 02 01 04 00 00 00 00 18 30 58 4C 30 0B F7")),
            kPortOk);
  ASSERT_EQ(it_.xfrData.size(), 1u);
  const uint8_t* shared = it_.xfrData[0];  // where coded runs are unpacked

  for (const RunMessage& message : kRunMessages) {
    it_.calls.clear();
    // A run of exactly kSharedRunSize bytes must get through, and its bytes are the last fields
    // recorded.
    ASSERT_EQ(Deliver(port_, message.encode(&it_, data.data(), Port::kSharedRunSize)), kPortOk);
    ASSERT_EQ(it_.calls.size(), 1u) << message.handler;
    const FieldList& fields = it_.calls[0].fields;
    EXPECT_EQ(FieldList(fields.end() - Port::kSharedRunSize, fields.end()),
              FieldList(data.begin(), data.end() - 1))
        << message.handler;

    // Overwriting the source with 0xEE means that any copy of the refused run would leave 0xEE at
    // shared[0].
    std::fill(data.begin(), data.end(), 0xEE);
    it_.calls.clear();
    // One byte too many: the frame must be dropped before its run is copied.
    ASSERT_EQ(Deliver(port_, message.encode(&it_, data.data(), Port::kSharedRunSize + 1)), kPortOk);
    EXPECT_TRUE(it_.calls.empty()) << message.handler;
    EXPECT_NE(shared[0], 0xEE) << message.handler << ": the refused run was copied";
    // Restores the pattern for the next message.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  }
}

TEST_F(ITDispatchTest, ARunLongerThanWhatWasReceivedIsDropped) {
  // A plain port with its own version-1 recorder, beside the fixture's coded one.
  CPlainPort plainPort(0x1A);
  CRecordingIT plain(&plainPort, 1);
  plainPort.Register(&plain);
  const struct {
    Port::CPortBase* port;
    const char* payload;
  } cases[] = {
      {&port_, "00 00 00 00 20, 30 58 4C 30"},  // 4 announced, 3 sent
      {&port_, "7F 7F 7F 7F 78, 30 58 4C 30"},  // 0xFFFFFFFF announced
      {&port_, "00 00 00 10 00, 30 58 4C 30"},  // 256: within the shared buffer
      {&plainPort, "00 00 00 04, 61 62 63"},    // 4 announced, 3 sent
      {&plainPort, "FF FF FF FF, 61 62 63"},    // 0xFFFFFFFF announced
  };
  for (const auto& c : cases) {
    // Bytes accepts commas between groups; the first group is the length and the second the run.
    // The 256 case fits the shared buffer, so its drop comes from the short run alone.
    ASSERT_EQ(Deliver(*c.port, Frame(1, kReqXfrData, Bytes(c.payload))), kPortOk) << c.payload;
  }
  EXPECT_TRUE(it_.calls.empty());
  EXPECT_TRUE(plain.calls.empty());
}

TEST(ITPlainRuns, PointIntoTheReceivedFrame) {
  CPlainPort port(0x1A);
  CRecordingIT it(&port, 1);
  port.Register(&it);
  std::vector<uint8_t> frame = Frame(1, kReqXfrData, Bytes("00 00 00 03, 61 62 63"));
  Port::CMsgBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size() * 8));
  ASSERT_EQ(port.Receive(buffer), kPortOk);
  ASSERT_EQ(it.xfrData.size(), 1u);
  // The run is not copied: its pointer lands 11 bytes in, after the seven header bytes and the
  // four-byte big-endian length.
  EXPECT_EQ(it.xfrData[0], frame.data() + 11);
  // The fields are the length 3 followed by the three bytes.
  EXPECT_EQ(it.calls[0].fields, (FieldList{3, 0x61, 0x62, 0x63}));
}

}  // namespace
}  // namespace Haln::Protocol::IT
