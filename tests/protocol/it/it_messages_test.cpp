// The image-transfer messages byte for byte: the host's requests as complete
// frames, the drum's replies from their payload bytes.
#include <gtest/gtest.h>

#include <functional>

#include "port/port_errors.h"
#include "tests/protocol/it/recording_it.h"
#include "tests/support/bytes.h"

namespace Haln::Protocol::IT {
namespace {

using Drovik::Test::Bytes;
using Drovik::Test::Hex;

// The bytes of "abc", used as a three-byte run.
const uint8_t kAbc[] = {0x61, 0x62, 0x63};

// One request and the exact frame its encoder must produce.
struct HostFrame {
  const char* what;
  uint32_t version;  // of the encoding protocol
  // Builds the message on the protocol it is given and returns the encoded frame.
  std::function<std::vector<uint8_t>(CITBase*)> encode;
  // The expected frame, written the way Hex prints it.
  const char* frame;
};

// Byte 4 is 02 in every image-transfer frame, where control frames carry 07.
TEST(ITRequestFrames, EncodeThroughTheApplicationsPortToTheseBytes) {
  const HostFrame cases[] = {
      {"CQryInfo", 1,
       [](CITBase* it) {
         CQryInfo m(it);
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 00 34 F7"},
      {"CReqXfrBegin 0, 0, 0x10000, 0x20000", 1,
       [](CITBase* it) {
         CReqXfrBegin m(it);
         m.memory = 0, m.index = 0, m.address = 0x10000, m.size = 0x20000;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 02 00 00 00 00 00 00 00 00 20 00 00 00 00 40 00 00 2E F7"},
      {"CReqErase 0, 0, block 4", 1,
       [](CITBase* it) {
         CReqErase m(it);
         // memory and index keep their defaults and travel as zeros.
         m.block = 4;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 08 00 00 00 00 00 00 00 00 00 00 20 3A F7"},
      {"CReqErase of the data memory", 1,
       [](CITBase* it) {
         CReqErase m(it);
         m.memory = kMemoryData, m.index = 1, m.block = 0x123;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 08 00 00 40 00 00 20 00 00 00 12 18 66 F7"},
      {"CReqXfrData abc", 1,
       [](CITBase* it) {
         CReqXfrData m(it);
         m.length = 3, m.data = kAbc;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 04 00 00 00 00 18 30 58 4C 30 0B F7"},
      {"CReqXfrData without bytes", 1,
       [](CITBase* it) {
         CReqXfrData m(it);
         // With no run, the payload is the coded zero length alone.
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 04 00 00 00 00 00 14 F7"},
      {"CReqXfrEnd 0x126", 1,
       [](CITBase* it) {
         CReqXfrEnd m(it);
         m.checksum = 0x126;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 06 00 49 40 2B F7"},
      {"CReqReset", 1,
       [](CITBase* it) {
         CReqReset m(it);
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 0A 64 F7"},
      {"CReqUpdRefChecksum", 1,
       [](CITBase* it) {
         CReqUpdRefChecksum m(it);
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 12 2D F7"},
      {"CReqChecksum: byte fields unmasked", 1,
       [](CITBase* it) {
         CReqChecksum m(it);
         // Unlike the other messages, memory and index travel as raw bytes: 0x85 and 0x81 appear
         // unchanged in the frame.
         m.memory = 0x85, m.index = 0x81, m.address = 0x1000, m.size = 0x10;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 0C 85 81 00 00 02 00 00 00 00 00 01 00 0D F7"},
      {"CReqMemDump", 1,
       [](CITBase* it) {
         CReqMemDump m(it);
         m.memory = 1, m.index = 2, m.address = 0x400, m.size = 0x80;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 0E 00 00 20 00 00 40 00 00 00 40 00 00 00 00 08 00 39 F7"},
      {"CReqMemWrite of a version-1 protocol carries info0", 1,
       [](CITBase* it) {
         CReqMemWrite m(it);
         // With version 1, info0 travels as the five bytes after the address. The version-0 case
         // below has the same fields and a frame five bytes shorter.
         m.address = 0x2000, m.info0 = 7, m.length = 3, m.data = kAbc;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 01 10 00 00 00 00 00 00 00 00 04 00 00 00 00 00 00 38 "
       "00 00 00 00 18 30 58 4C 30 4C F7"},
      {"CReqMemWrite of a version-0 protocol leaves info0 out", 0,
       [](CITBase* it) {
         CReqMemWrite m(it);
         m.address = 0x2000, m.info0 = 7, m.length = 3, m.data = kAbc;
         return Encoded(m);
       },
       "F0 33 7F 1A 02 00 10 00 00 00 00 00 00 00 00 04 00 00 00 00 00 00 18 30 58 4C 30 07 F7"},
  };
  Efra::Port::CPortMIDI port(0x1A);
  for (const auto& c : cases) {
    // Each case gets its own recorder, since the version is given at construction.
    CRecordingIT it(&port, c.version);
    EXPECT_EQ(Hex(c.encode(&it)), c.frame) << c.what;
  }
}

TEST(ITRequestFrames, APlainPortWritesWordsAndDwordsBigEndian) {
  CPlainPort port(0x1A);
  CRecordingIT it(&port, 1);
  CReqXfrBegin m(&it);
  m.memory = kMemoryData, m.index = 1, m.address = 0x8000, m.size = 0x1000;
  // On the plain port index 1 travels as 00 01, address 0x8000 as 00 00 80 00 and size 0x1000 as
  // 00 00 10 00, most significant byte first.
  EXPECT_EQ(Hex(Encoded(m)), "F0 33 7F 1A 02 01 02 00 02 00 01 00 00 80 00 00 00 10 00 25 F7");
}

class ITReplyTest : public testing::Test {
 protected:
  // The drum's reply with this payload, received by a protocol of the version.
  const CRecordingIT& Receive(uint8_t type, const char* payload, uint32_t version = 1) {
    // Each call replaces the previous receiver and destroys it, so the returned reference is good
    // only until the next call. The frame always says version 1; the receiver's version is what
    // varies, and it_ is never registered, serving only as an encoding protocol.
    receiver_ = std::make_unique<CRecordingIT>(&port_, version);
    port_.Register(receiver_.get());
    EXPECT_EQ(Deliver(port_, Frame(1, type, Bytes(payload))), Port::kPortOk);
    return *receiver_;
  }

  Efra::Port::CPortMIDI port_{0x1A};
  CRecordingIT it_{&port_, 1};
  std::unique_ptr<CRecordingIT> receiver_;
};

// Each acknowledgement records its own type ahead of the status.
TEST_F(ITReplyTest, EveryAcknowledgementDecodesItsStatusAndKeepsItsType) {
  const struct {
    uint8_t type;
    const char* handler;
  } acks[] = {
      {3, "OnAckXfrBegin"}, {5, "OnAckXfrData"}, {7, "OnAckXfrEnd"},
      {9, "OnAckErase"},    {11, "OnAckReset"},  {19, "OnAckUpdRefChecksum"},
  };
  const struct {
    const char* payload;
    uint32_t status;
  } statuses[] = {{"00 00 00", 0}, {"00 00 20", 1}, {"7F 7F 60", 0xFFFF}, {"00 00 3F", 1}};
  // "00 00 20" and "00 00 3F" both give status 1, so the extra low bits of 3F do not change the
  // status.
  for (const auto& ack : acks) {
    for (const auto& s : statuses) {
      const CRecordingIT& it = Receive(ack.type, s.payload);
      ASSERT_EQ(it.calls.size(), 1u) << ack.handler << " " << s.payload;
      EXPECT_EQ(it.calls[0].handler, ack.handler);
      EXPECT_EQ(it.calls[0].fields, (FieldList{ack.type, s.status})) << s.payload;
    }
  }
}

TEST_F(ITReplyTest, TheOtherRepliesDecodeFromTheirPayloads) {
  const struct {
    uint8_t type;
    const char* payload;
    const char* handler;
    FieldList fields;
  } cases[] = {
      {13, "05 09 0D 0A 67 40", "OnRpyChecksum", {5, 0x12345678}},
      {13, "85 09 0D 0A 67 40", "OnRpyChecksum", {0x85, 0x12345678}},  // read unmasked
      {17, "00 00 20 00 00 00 00 28", "OnAckMemWrite", {1, 5}},
      {15, "00 00 00 00 00 00 00 18 30 58 4C 30", "OnAckMemDump", {0, 3, 0x61, 0x62, 0x63}},
  };
  // The checksum status is a raw byte, so 0x85 is read with its top bit. AckMemWrite decodes its
  // status 1 and info0 5, and AckMemDump its status, length and run.
  for (const auto& c : cases) {
    const CRecordingIT& it = Receive(c.type, c.payload);
    ASSERT_EQ(it.calls.size(), 1u) << c.payload;
    EXPECT_EQ(it.calls[0].handler, c.handler);
    EXPECT_EQ(it.calls[0].fields, c.fields) << c.payload;
  }
}

// One entry in the first description: info0 0, info1 0x40000, eraseBlockSize
// 4096; the second and third descriptions are empty.
constexpr const char* kInfo24 =
    "00 00 20, 00 00 00 00 00, 00 01 00 00 00, 00 00 02 00 00, 00 00 00, 00 00 00";

TEST_F(ITReplyTest, InfoOfAVersionOneReceiverHasTheFirstEntry) {
  // The recorder keeps a copy of each decoded info in infos.
  const CRecordingIT& it = Receive(kRpyInfo, kInfo24);
  ASSERT_EQ(it.infos.size(), 1u);
  const CRpyInfo& info = it.infos[0];
  EXPECT_EQ(info.descriptions[0].count, 1u);
  EXPECT_EQ(info.descriptions[0].entries[0].info0, 0u);
  EXPECT_EQ(info.descriptions[0].entries[0].info1, 0x40000u);
  EXPECT_EQ(info.descriptions[0].entries[0].eraseBlockSize, 4096u);
  EXPECT_EQ(info.descriptions[1].count, 0u);
  EXPECT_EQ(info.descriptions[2].count, 0u);
}

TEST_F(ITReplyTest, InfoEncodedByAVersionOneProtocolIsTheseBytes) {
  CRpyInfo info(&it_);
  info.descriptions[0].count = 1;
  info.descriptions[0].entries[0].info1 = 0x40000;
  info.descriptions[0].entries[0].eraseBlockSize = 4096;
  info.descriptions[0].entries[0].info2 = 9;  // travels from version 3 on only
  // The encoding equals kInfo24 even with info2 set.
  EXPECT_EQ(Hex(Encoded(info)), Hex(Frame(1, kRpyInfo, Bytes(kInfo24))));
}

TEST_F(ITReplyTest, AVersionThreeReceiverNeedsMoreThanTheVersionOneBytes) {
  // Its layout adds a name and info2 to the entry, which these bytes lack.
  EXPECT_TRUE(Receive(kRpyInfo, kInfo24, 3).calls.empty());
}

TEST_F(ITReplyTest, TheReceiversVersionDecidesTheInfoLayout) {
  // From byte 18 on, versions 0 to 2 read two counts (0 and 17, the rest is
  // left over), version 3 the first entry's name and info2 and then two counts.
  const char* payload =
      "00 00 20, 00 00 00 00 00, 00 01 00 00 00, 00 00 02 00 00, "
      "00 00 00, 00 04 20, 41 42, 00 00 00 00 28, 00 00 00, 00 00 00";
  for (uint32_t version = 0; version <= 3; ++version) {
    const CRpyInfo info = Receive(kRpyInfo, payload, version).infos.at(0);
    const CMemoryEntry& entry = info.descriptions[0].entries[0];
    EXPECT_EQ(info.descriptions[0].count, 1u) << version;
    EXPECT_EQ(entry.info1, 0x40000u) << version;
    EXPECT_EQ(entry.eraseBlockSize, 4096u) << version;
    EXPECT_EQ(info.descriptions[1].count, 0u) << version;
    const bool named = version == 3;
    // Version 3's name is the eight payload bytes after eraseBlockSize, taken as they are; the
    // other versions leave it zeroed.
    EXPECT_EQ(std::string(entry.name, 8), named ? std::string("\0\0\0\0\x04\x20"
                                                              "AB",
                                                              8)
                                                : std::string(8, '\0'))
        << version;
    EXPECT_EQ(entry.info2, named ? 5u : 0u) << version;
    EXPECT_EQ(info.descriptions[2].count, named ? 0u : 17u) << version;
  }
}

TEST_F(ITReplyTest, ACountAboveSixteenIsKeptWithoutEntriesAndTheNextCountFollowsIt) {
  const CRpyInfo info = Receive(kRpyInfo,
                                "00 04 20, 00 00 20, 00 00 00 01 08, 00 00 00 02 10, "
                                "00 00 02 00 00, 00 00 00")
                            .infos.at(0);
  // 17 is kept as the count, but its entries are not read, so the second count, 1, starts right
  // after it.
  EXPECT_EQ(info.descriptions[0].count, 17u);
  EXPECT_EQ(info.descriptions[1].count, 1u);
  EXPECT_EQ(info.descriptions[1].entries[0].info0, 0x11u);
  EXPECT_EQ(info.descriptions[1].entries[0].info1, 0x22u);
  EXPECT_EQ(info.descriptions[1].entries[0].eraseBlockSize, 0x1000u);
  EXPECT_EQ(info.descriptions[2].count, 0u);

  // "7F 7F 60" is the largest count, 0xFFFF. It is kept like 17, with no entries read.
  const CRpyInfo largest = Receive(kRpyInfo, "7F 7F 60, 00 00 00, 7F 7F 60").infos.at(0);
  EXPECT_EQ(largest.descriptions[0].count, 0xFFFFu);
  EXPECT_EQ(largest.descriptions[1].count, 0u);
  EXPECT_EQ(largest.descriptions[2].count, 0xFFFFu);
}

TEST_F(ITReplyTest, AnEncoderWritesNoEntriesForACountTheDecoderWouldSkip) {
  CRpyInfo info(&it_);
  info.descriptions[0].count = 17;
  // The entries of a description whose count is 17 are filled but not written, so no 4096 appears
  // before the second count.
  for (CMemoryEntry& entry : info.descriptions[0].entries) entry.eraseBlockSize = 4096;
  info.descriptions[1].count = 1;
  // The second description's one entry is written in full after its count.
  info.descriptions[1].entries[0] = {1, 2, 3, {}, 0};
  EXPECT_EQ(Hex(Encoded(info)),
            Hex(Frame(1, kRpyInfo,
                      Bytes("00 04 20, 00 00 20, 00 00 00 00 08, 00 00 00 00 10, "
                            "00 00 00 00 18, 00 00 00"))));
}

// MessageName covers every type from kQryInfo to kAckUpdRefChecksum with no gap, and returns
// nullptr just past the last.
TEST(ITMessageNames, EveryTypeHasItsClassNameAndNoOtherTypeHasOne) {
  EXPECT_STREQ(MessageName(kQryInfo), "CQryInfo");
  EXPECT_STREQ(MessageName(kReqErase), "CReqErase");
  EXPECT_STREQ(MessageName(CAckErase::kType), "CAckErase");
  EXPECT_STREQ(MessageName(CReqMemDump::kType), "CReqMemDump");
  EXPECT_STREQ(MessageName(kAckUpdRefChecksum), "CAckUpdRefChecksum");
  EXPECT_EQ(MessageName(kAckUpdRefChecksum + 1), nullptr);
  for (uint32_t type = kQryInfo; type <= kAckUpdRefChecksum; ++type) {
    EXPECT_NE(MessageName(type), nullptr) << type;
  }
}

}  // namespace
}  // namespace Haln::Protocol::IT
