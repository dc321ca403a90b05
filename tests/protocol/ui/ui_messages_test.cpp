// The display protocol's messages and dispatcher: the layout of every message,
// the way back through a port to the handler of its type, and the frames the
// dispatcher refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/port_errors.h"
#include "port/port_midi.h"
#include "protocol/ui/ui_base.h"
#include "tests/support/bytes.h"
#include "tests/support/frames.h"

namespace Haln::Protocol::UI {
namespace {

using namespace Drovik::Test;

// Each item adds a leading space and "[kind rows columns]", so the text joins directly after the
// count. Zero items give an empty string, and {0, 2, 16} gives " [0 2 16]".
std::string Describe(const DisplayItem* items, uint32_t count) {
  std::string text;
  for (uint32_t i = 0; i < count; ++i) {
    text += " [" + std::to_string(items[i].kind) + " " + std::to_string(items[i].rows) + " " +
            std::to_string(items[i].columns) + "]";
  }
  return text;
}

// Keeps one line for each handler called, naming the message and its fields.
class CUIRecorder final : public CUIBase {
 public:
  using CUIBase::CUIBase;

  void OnReqProgress(const CReqProgress& m) override {
    calls.push_back("ReqProgress item=" + std::to_string(m.item) + " row=" + std::to_string(m.row) +
                    " column=" + std::to_string(m.column) +
                    " percent=" + std::to_string(m.percent));
  }
  void OnReqText(const CReqText& m) override {
    calls.push_back("ReqText item=" + std::to_string(m.item) + " row=" + std::to_string(m.row) +
                    " column=" + std::to_string(m.column) + " text=" + m.text);
  }
  void OnQryInfo(const CQryInfo&) override { calls.push_back("QryInfo"); }
  void OnReqEnd(const CReqEnd&) override { calls.push_back("ReqEnd"); }
  void OnReqBegin(const CReqBegin&) override { calls.push_back("ReqBegin"); }
  // The items shown are bounded by m.count as decoded, so a capped count also caps what is
  // described.
  void OnRpyInfo(const CRpyInfo& m) override {
    calls.push_back("RpyInfo result=" + std::to_string(m.result) +
                    " count=" + std::to_string(m.count) + Describe(m.items, m.count));
  }
  void OnAckEnd(const CAckEnd& m) override {
    calls.push_back("AckEnd result=" + std::to_string(m.result));
  }
  void OnAckBegin(const CAckBegin& m) override {
    calls.push_back("AckBegin result=" + std::to_string(m.result));
  }

  std::vector<std::string> calls;
};

class UIMessagesTest : public testing::Test {
 protected:
  // port_ is declared before ui_, so it exists when ui_ is built with its address. Registering in
  // SetUp gives each test a port that dispatches to the recorder.
  void SetUp() override { port_.Register(&ui_); }

  // The frame the instrument would send, received into the port.
  uint32_t Receive(uint8_t type, const std::vector<uint8_t>& payload, uint8_t version = 1) {
    return ReceiveExact(port_, MakeFrame(6, version, type, payload));
  }

  Efra::Port::CPortMIDI port_{0x1A};
  CUIRecorder ui_{&port_};
};

// Each message is checked twice: its encoded bytes against the expected hex, then, fed back
// through the same port, against exactly one handler line. 0x01020304 goes out as 01 02 03 04,
// most significant byte first, and returns as 16909060. Item values go out as single bytes: 16 as
// 10 and 40 as 28.
TEST_F(UIMessagesTest, EveryMessageHasItsLayoutAndReachesItsHandlerWithTheSameFields) {
  CReqBegin reqBegin(&ui_);
  CAckBegin ackBegin(&ui_, 5);
  CReqEnd reqEnd(&ui_);
  CAckEnd ackEnd(&ui_, 0x01020304);
  CQryInfo qryInfo(&ui_);
  CRpyInfo rpyInfo(&ui_);
  rpyInfo.result = 0;
  rpyInfo.count = 2;
  rpyInfo.items[0] = {0, 2, 16};
  rpyInfo.items[1] = {3, 4, 40};
  CReqText reqText(&ui_);
  reqText.item = 1, reqText.row = 2, reqText.column = 3;
  reqText.SetText("Hello");
  CReqProgress reqProgress(&ui_);
  reqProgress.item = 1, reqProgress.row = 1, reqProgress.column = 4, reqProgress.percent = 100;

  const struct {
    std::vector<uint8_t> frame;
    const char* bytes;
    const char* handled;
  } cases[] = {
      {Encoded(reqBegin), "F0 33 7F 1A 06 01 00 5A F7", "ReqBegin"},
      {Encoded(ackBegin), "F0 33 7F 1A 06 01 01 00 00 00 05 3D F7", "AckBegin result=5"},
      {Encoded(reqEnd), "F0 33 7F 1A 06 01 02 4A F7", "ReqEnd"},
      {Encoded(ackEnd), "F0 33 7F 1A 06 01 03 01 02 03 04 31 F7", "AckEnd result=16909060"},
      {Encoded(qryInfo), "F0 33 7F 1A 06 01 04 7A F7", "QryInfo"},
      {Encoded(rpyInfo), "F0 33 7F 1A 06 01 05 00 00 00 00 02 00 02 10 03 04 28 5B F7",
       "RpyInfo result=0 count=2 [0 2 16] [3 4 40]"},
      {Encoded(reqText), "F0 33 7F 1A 06 01 06 01 02 03 00 00 00 05 48 65 6C 6C 6F 69 F7",
       "ReqText item=1 row=2 column=3 text=Hello"},
      {Encoded(reqProgress), "F0 33 7F 1A 06 01 07 01 01 04 64 23 F7",
       "ReqProgress item=1 row=1 column=4 percent=100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(c.frame), c.bytes);
    // Cleared before each frame, so a frame that reached two handlers, or none, fails its own row.
    ui_.calls.clear();
    EXPECT_EQ(ReceiveExact(port_, c.frame), Port::kPortOk) << c.bytes;
    EXPECT_EQ(ui_.calls, std::vector<std::string>{c.handled}) << c.bytes;
  }
}

TEST_F(UIMessagesTest, AnInfoReplyKeepsAtMostEightItems) {
  CRpyInfo nine(&ui_);
  nine.result = 0;
  nine.count = 9;
  // Only kMaxDisplayItems items can be filled, while count still says 9.
  for (uint32_t i = 0; i < kMaxDisplayItems; ++i) nine.items[i] = {i, 2, 16};
  EXPECT_EQ(Hex(Encoded(nine)),
            "F0 33 7F 1A 06 01 05 00 00 00 00 09 00 02 10 01 02 10 02 02 10 03 02 10 04 02 10 "
            "05 02 10 06 02 10 07 02 10 5B F7")
      << "the count goes out as given, followed by the eight items there are";

  // Nine items carried; the ninth is left unread.
  EXPECT_EQ(Receive(kRpyInfo, Bytes("00 00 00 00 09 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D "
                                    "0E 0F 10 11 12 13 14 15 16 17 18 19 1A")),
            Port::kPortOk);
  // The decoded count is capped at eight, and items are read as consecutive byte triples from 00
  // 01 02. That gives [0 1 2] through [21 22 23], and the last triple, 18 19 1A, is never read.
  EXPECT_EQ(ui_.calls,
            std::vector<std::string>{"RpyInfo result=0 count=8 [0 1 2] [3 4 5] [6 7 8] [9 10 11] "
                                     "[12 13 14] [15 16 17] [18 19 20] [21 22 23]"});
}

// Forty characters are set. The encoded length byte is 21, that is 33, so the text is cut after
// "...012". Decoding keeps at most 32, so announced lengths of 33 and 40 still reach the handler
// with the first 32 characters.
TEST_F(UIMessagesTest, ATextGoesOutWithAtMost33CharactersAndComesInWithAtMost32) {
  const std::string forty = "0123456789012345678901234567890123456789";
  CReqText longText(&ui_);
  longText.SetText(forty.c_str());
  EXPECT_EQ(Hex(Encoded(longText)),
            "F0 33 7F 1A 06 01 06 00 00 00 00 00 00 21 30 31 32 33 34 35 36 37 38 39 30 31 32 "
            "33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 52 F7");

  const struct {
    uint32_t length;
    const char* kept;
  } cases[] = {
      {0, ""},
      {1, "0"},
      {32, "01234567890123456789012345678901"},
      {33, "01234567890123456789012345678901"},
      {40, "01234567890123456789012345678901"},
  };
  for (const auto& c : cases) {
    // Item, row and column 0, then the length as a dword and the characters.
    const std::string payload = std::string(6, '\0') + char(c.length) + forty.substr(0, c.length);
    ui_.calls.clear();
    EXPECT_EQ(Receive(kReqText, std::vector<uint8_t>(payload.begin(), payload.end())),
              Port::kPortOk);
    EXPECT_EQ(ui_.calls,
              std::vector<std::string>{std::string("ReqText item=0 row=0 column=0 text=") + c.kept})
        << c.length;
  }
}

// Versions 0, 2 and 7F are refused, as are types 8 and 7F past the last message. The four-byte
// payload is long enough for AckBegin, so only the version or type can cause a drop. Receive still
// reports kPortOk, and the empty call list is the only sign.
TEST_F(UIMessagesTest, OtherVersionsAndUnknownTypesAreDropped) {
  const struct {
    uint8_t version;
    uint8_t type;
  } cases[] = {
      {0, kReqBegin}, {2, kReqBegin}, {0x7F, kAckBegin}, {1, 8}, {1, 0x7F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Receive(c.type, Bytes("00 00 00 00"), c.version), Port::kPortOk);
  }
  EXPECT_TRUE(ui_.calls.empty());
}

// Each frame is received from a copy of exactly its size, so that a read past
// its end would be caught by AddressSanitizer.
TEST_F(UIMessagesTest, AFrameShorterThanItsTypeOrItsCountsNeedIsDropped) {
  // Cases come in pairs: one byte short, then just enough. AckBegin needs 4 bytes, and RpyInfo
  // needs 5 plus 3 per carried item. With a count of 2, RpyInfo needs 11 bytes, so 10 is dropped.
  // Counts of 9 or 48 (72) need only the 24 bytes of the eight items kept. ReqText needs 7 bytes
  // plus its announced length, so FF FF FF FF with two characters is dropped.
  const struct {
    uint8_t type;
    const char* payload;
    bool handled;
  } cases[] = {
      {kAckBegin, "00 00 05", false},
      {kAckBegin, "00 00 00 05", true},
      {kAckEnd, "", false},
      {kRpyInfo, "00 00 00 00", false},
      {kRpyInfo, "00 00 00 00 00", true},
      {kRpyInfo, "00 00 00 00 02 00 02 10", false},
      {kRpyInfo, "00 00 00 00 02 00 02 10 00 02", false},
      {kRpyInfo, "00 00 00 00 02 00 02 10 00 02 10", true},
      {kRpyInfo,  // nine announced, the first eight carried, as an encoder sends them
       "00 00 00 00 09 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10",
       true},
      {kRpyInfo,  // nine announced, seven carried
       "00 00 00 00 09 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10", false},
      {kRpyInfo,  // seventy-two announced, the first eight carried
       "00 00 00 00 48 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10 00 02 10",
       true},
      {kReqText, "01 02 03 00 00 00", false},
      {kReqText, "01 02 03 00 00 00 05 48 65 6C 6C", false},
      {kReqText, "01 02 03 00 00 00 05 48 65 6C 6C 6F", true},
      {kReqText, "01 02 03 FF FF FF FF 48 65", false},
      {kReqText,  // forty announced, thirty-two carried
       "00 00 00 00 00 00 28 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 "
       "32 33 34 35 36 37 38 39 30 31",
       false},
      {kReqProgress, "01 01 04", false},
      {kReqProgress, "01 01 04 64", true},
  };
  for (const auto& c : cases) {
    ui_.calls.clear();
    EXPECT_EQ(Receive(c.type, Bytes(c.payload)), Port::kPortOk);
    // Dropped frames still return kPortOk, so only the number of handler calls tells a drop from
    // delivery.
    EXPECT_EQ(ui_.calls.size(), c.handled ? 1u : 0u) << int(c.type) << ": " << c.payload;
  }
}

// Names run without a gap from kReqBegin to kReqProgress. The first type past the last has none,
// and the loop checks every type in between.
TEST(UIMessageNames, EveryTypeHasItsClassNameAndNoOtherTypeHasOne) {
  EXPECT_STREQ(MessageName(kReqBegin), "CReqBegin");
  EXPECT_STREQ(MessageName(CAckEnd::kType), "CAckEnd");
  EXPECT_STREQ(MessageName(kReqProgress), "CReqProgress");
  EXPECT_EQ(MessageName(kReqProgress + 1), nullptr);
  for (uint32_t type = kReqBegin; type <= kReqProgress; ++type) {
    EXPECT_NE(MessageName(type), nullptr) << type;
  }
}

}  // namespace
}  // namespace Haln::Protocol::UI
