// The control protocol: the host's request frames, the replies it decodes,
// and the dispatcher's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/port_midi.h"
#include "protocol/ctrl/ctrl_base.h"
#include "tests/support/bytes.h"
#include "tests/support/frames.h"

namespace Haln::Protocol::Ctrl {
namespace {

using namespace Drovik::Test;

// Keeps the name of each handler called and the last message of each kind.
class CCtrlRecorder : public CCtrlBase {
 public:
  using CCtrlBase::CCtrlBase;

  // Each handler appends its name to calls before storing the fields it keeps, so a test can check
  // both the order of dispatch and the decoded values. The comma operator keeps each handler on
  // one line.
  void OnReqSetSerial(const CReqSetSerial& m) override { Note("ReqSetSerial"), serial = m.serial; }
  void OnQryVersionSpec(const CQryVersionSpec& m) override {
    Note("QryVersionSpec"), component = m.component;
  }
  void OnReqBoot(const CReqBoot& m) override { Note("ReqBoot"), bootValue = m.value; }
  void OnReqReboot(const CReqReboot& m) override { Note("ReqReboot"), rebootMode = m.mode; }
  void OnQryProtocol(const CQryProtocol&) override { Note("QryProtocol"); }
  void OnQryVersion(const CQryVersion&) override { Note("QryVersion"); }
  void OnAckSetSerial(const CAckSetSerial& m) override {
    Note("AckSetSerial"), serialStatus = m.status;
  }
  void OnRpyVersionSpec(const CRpyVersionSpec& m) override {
    Note("RpyVersionSpec"), versionSpec = m;
  }
  // The whole decoded reply is copied so that tests can call HasProtocol and GetVersion on it
  // afterwards.
  void OnRpyProtocol(const CRpyProtocol& m) override { Note("RpyProtocol"), protocols = m; }
  void OnRpyVersion(const CRpyVersion& m) override { Note("RpyVersion"), version = m; }

  // Grows by one entry per handled frame and is never cleared, so a dropped frame shows up as no
  // new entry.
  std::vector<std::string> calls;
  // Each stays zero until the matching handler stores into it.
  uint32_t serial = 0, component = 0, bootValue = 0, rebootMode = 0, serialStatus = 0;
  // These reply copies are built with a null protocol. They only hold fields copied in by the
  // handlers and are never encoded.
  CRpyVersionSpec versionSpec{nullptr};
  CRpyProtocol protocols{nullptr};
  CRpyVersion version{nullptr};

 private:
  int Note(const char* name) {
    calls.push_back(name);
    return 0;
  }
};

class CtrlProtocolTest : public testing::Test {
 protected:
  // Registering in SetUp routes every frame that reaches port_ to the recorder.
  void SetUp() override { port_.Register(&ctrl_); }
  // Builds the full frame around the payload: MakeFrame's 7 becomes the byte after the port's
  // 0x1A, followed by the version and type bytes, so Receive(kQryVersion, "") gives a frame shaped
  // like "F0 33 7F 1A 07 00 00 .. F7". Returns what ReceiveExact reports, which the tests expect
  // to be 0 even when the frame is dropped.
  uint32_t Receive(uint8_t type, const char* payload, uint8_t version = 0) {
    return ReceiveExact(port_, MakeFrame(7, version, type, Bytes(payload)));
  }

  // Port id 0x1A is the fourth byte of every frame the tests expect.
  Efra::Port::CPortMIDI port_{0x1A};
  CCtrlRecorder ctrl_{&port_};
};

TEST_F(CtrlProtocolTest, HostRequestsAreTheseFrames) {
  CQryVersion version(&ctrl_);
  CQryProtocol protocol(&ctrl_);
  // 0x84 is none of the named modes; it shows what becomes of a mode whose top bit is set.
  CReqReboot update(&ctrl_, kModeUpdate), normal(&ctrl_, kModeNormal), high(&ctrl_, 0x84);
  CQryVersionSpec firmware(&ctrl_, kComponentFirmware), loader(&ctrl_, kComponentBootLoader);
  const struct {
    std::vector<uint8_t> frame;
    const char* expected;
  } cases[] = {
      {Encoded(version), "F0 33 7F 1A 07 00 00 58 F7"},
      {Encoded(protocol), "F0 33 7F 1A 07 00 02 48 F7"},
      {Encoded(update), "F0 33 7F 1A 07 00 04 04 71 F7"},
      {Encoded(normal), "F0 33 7F 1A 07 00 04 00 51 F7"},
      {Encoded(firmware), "F0 33 7F 1A 07 00 06 00 62 F7"},
      {Encoded(loader), "F0 33 7F 1A 07 00 06 04 42 F7"},
  };
  // In each frame, byte 6 is the message type (00 QryVersion, 02 QryProtocol, 04 ReqReboot, 06
  // QryVersionSpec). Reboot and version-spec frames carry a one-byte payload at byte 7, and the
  // byte before F7 differs with the content.
  for (const auto& c : cases) EXPECT_EQ(Hex(c.frame), c.expected);
  // Byte 7 is the first payload byte, after F0, 33 7F 1A, 07, the version and the type. The mode
  // 0x84 arrives there as 0x04, the same byte that kModeUpdate gives.
  EXPECT_EQ(Encoded(high)[7], 0x04) << "the mode's top bit is cleared";
}

TEST_F(CtrlProtocolTest, RepliesAreDecodedFromTheseBytes) {
  // Payload byte 5 (04) is the mode. Bytes 6 to 12 repeat the seven-byte RpyVersionSpec payload of
  // the next line, which decodes to the same version 258 and build 7.
  ASSERT_EQ(Receive(kRpyVersion, "00 00 00 00 00 04 00 00 40 40 00 01 60 00 00 00 00 00"), 0u);
  ASSERT_EQ(Receive(kRpyVersionSpec, "00 00 40 40 00 01 60"), 0u);
  // A protocol list: the count 3, then a number and version pair for each of protocols 2, 6 and 7.
  ASSERT_EQ(Receive(kRpyProtocol, "03 02 01 06 01 07 00"), 0u);
  EXPECT_EQ(ctrl_.calls, (std::vector<std::string>{"RpyVersion", "RpyVersionSpec", "RpyProtocol"}));
  EXPECT_EQ(ctrl_.version.mode, kModeUpdate);
  EXPECT_EQ(ctrl_.version.version, 258);
  EXPECT_EQ(ctrl_.version.build, 7);
  EXPECT_EQ(ctrl_.versionSpec.status, 0u);
  EXPECT_EQ(ctrl_.versionSpec.GetVersion(), 258);
  EXPECT_EQ(ctrl_.versionSpec.GetBuild(), 7);
  EXPECT_TRUE(ctrl_.protocols.HasProtocol(2));
  EXPECT_TRUE(ctrl_.protocols.HasProtocol(6));
  EXPECT_TRUE(ctrl_.protocols.HasProtocol(7));
  EXPECT_FALSE(ctrl_.protocols.HasProtocol(5));
  // A listed protocol with version 0 still counts as present, as HasProtocol(7) shows above.
  EXPECT_EQ(ctrl_.protocols.GetVersion(6), 1u);
  EXPECT_EQ(ctrl_.protocols.GetVersion(7), 0u);
}

TEST_F(CtrlProtocolTest, AProtocolListSkipsNumbersAboveFifteen) {
  // Four pairs are announced. The fourth, protocol 0x14 (20) with version 5, must not disturb the
  // first three; the loop checks numbers 0 to 15 only.
  ASSERT_EQ(Receive(kRpyProtocol, "04 02 01 06 01 07 00 14 05"), 0u);
  for (uint32_t number = 0; number < 16; ++number) {
    EXPECT_EQ(ctrl_.protocols.HasProtocol(number), number == 2 || number == 6 || number == 7);
  }
}

// The encoder's output must equal, byte for byte, the frames the previous test decoded, with types
// 1, 7 and 3 for RpyVersion, RpyVersionSpec and RpyProtocol.
TEST_F(CtrlProtocolTest, RepliesEncodeToTheSameBytes) {
  CRpyVersion version(&ctrl_);
  version.mode = kModeUpdate;
  version.version = 258;
  version.build = 7;
  CRpyVersionSpec versionSpec(&ctrl_);
  versionSpec.status = 0;
  versionSpec.version = 258;
  versionSpec.build = 7;
  CRpyProtocol list(&ctrl_);
  list.SetProtocol(2, 1);
  list.SetProtocol(6, 1);
  // Version 0 still adds protocol 7, so the encoded count is 3.
  list.SetProtocol(7, 0);
  EXPECT_EQ(
      Hex(Encoded(version)),
      Hex(MakeFrame(7, 0, 1, Bytes("00 00 00 00 00 04 00 00 40 40 00 01 60 00 00 00 00 00"))));
  EXPECT_EQ(Hex(Encoded(versionSpec)), Hex(MakeFrame(7, 0, 7, Bytes("00 00 40 40 00 01 60"))));
  EXPECT_EQ(Hex(Encoded(list)), Hex(MakeFrame(7, 0, 3, Bytes("03 02 01 06 01 07 00"))));
}

// Every control message is encoded and then fed back through the same port, so each field must
// survive its own encoder and decoder. Handler names arrive in the order the frames are delivered.
TEST_F(CtrlProtocolTest, EveryMessageComesBackWithItsFields) {
  CRpyVersion version(&ctrl_);
  // info0, mode and info3, which lose their top bit when encoded, stay below 0x80 here, so only
  // the round trip is tested.
  version.info0 = 0x11, version.info1 = 0x22, version.info2 = 0xBEEF, version.mode = 4;
  version.info3 = 0x33, version.version = 124, version.build = 134, version.info4 = 0xDEADBEEF;
  CReqBoot boot(&ctrl_);
  boot.value = 0x80000001;
  CReqSetSerial serial(&ctrl_);
  serial.serial = 0xCAFEF00D;
  CAckSetSerial ack(&ctrl_);
  ack.status = 0x55;
  CQryVersionSpec component(&ctrl_, kComponentBootLoader);
  CReqReboot reboot(&ctrl_, kModeUpdate);
  CQryVersion query(&ctrl_);
  CQryProtocol protocols(&ctrl_);
  for (auto frame : {Encoded(version), Encoded(boot), Encoded(serial), Encoded(ack),
                     Encoded(component), Encoded(reboot), Encoded(query), Encoded(protocols)}) {
    // Hex(frame) names the failing frame.
    ASSERT_EQ(ReceiveExact(port_, frame), 0u) << Hex(frame);
  }
  EXPECT_EQ(ctrl_.calls,
            (std::vector<std::string>{"RpyVersion", "ReqBoot", "ReqSetSerial", "AckSetSerial",
                                      "QryVersionSpec", "ReqReboot", "QryVersion", "QryProtocol"}));
  EXPECT_EQ(ctrl_.version.info0, 0x11);
  EXPECT_EQ(ctrl_.version.info1, 0x22);
  EXPECT_EQ(ctrl_.version.info2, 0xBEEF);
  EXPECT_EQ(ctrl_.version.mode, 4u);
  EXPECT_EQ(ctrl_.version.info3, 0x33u);
  EXPECT_EQ(ctrl_.version.version, 124);
  EXPECT_EQ(ctrl_.version.build, 134);
  EXPECT_EQ(ctrl_.version.info4, 0xDEADBEEFu);
  EXPECT_EQ(ctrl_.bootValue, 0x80000001u);
  EXPECT_EQ(ctrl_.serial, 0xCAFEF00Du);
  EXPECT_EQ(ctrl_.serialStatus, 0x55u);
  EXPECT_EQ(ctrl_.component, kComponentBootLoader);
  EXPECT_EQ(ctrl_.rebootMode, kModeUpdate);
}

TEST_F(CtrlProtocolTest, ByteFieldsOfACodedReplyLoseTheirTopBit) {
  CRpyVersion version(&ctrl_);
  // Three byte fields are set at or above 0x80.
  version.info0 = 0xFF, version.mode = 0x84, version.info3 = 0x80;
  const auto frame = Encoded(version);
  // Frame bytes 7, 12 and 13 are payload bytes 0, 5 and 6, where info0, mode and info3 travel.
  // Each keeps only its low seven bits: 0xFF becomes 0x7F, 0x84 becomes 0x04 and 0x80 becomes
  // 0x00.
  EXPECT_EQ(frame[7], 0x7F);
  EXPECT_EQ(frame[12], 0x04);
  EXPECT_EQ(frame[13], 0x00);
}

TEST_F(CtrlProtocolTest, OtherVersionsAndTypesAreDropped) {
  // A version-1 frame of a known type, then two unknown types. Each still returns 0, and none
  // reaches a handler.
  EXPECT_EQ(Receive(kQryVersion, "", 1), 0u);
  EXPECT_EQ(Receive(10, ""), 0u);
  EXPECT_EQ(Receive(0x7F, ""), 0u);
  EXPECT_TRUE(ctrl_.calls.empty());
}

TEST_F(CtrlProtocolTest, AFrameTooShortForItsTypeNeverReachesTheHandler) {
  const struct {
    uint8_t type;
    const char* payload;
  } cases[] = {
      {kRpyVersion, "00 00 00 00 00 04 00 00 40 40 00 01 60 00 00 00 00"},  // one short
      {kRpyVersion, ""},
      {kRpyVersionSpec, "00 00 40"},
      {kRpyProtocol, "03 02 01 06 01 07"},
      {kRpyProtocol, "FF"},
      {kReqReboot, ""},
      {kReqBoot, "00 00 00 00"},
      {kAckSetSerial, ""},
  };
  // Each payload falls short of its type's layout: 17 of RpyVersion's 18 bytes, 3 of
  // RpyVersionSpec's 7, a protocol list missing its third pair's version, "FF" announcing 255
  // pairs with none sent, and four bytes for ReqBoot's value.
  for (const auto& c : cases) EXPECT_EQ(Receive(c.type, c.payload), 0u) << c.payload;
  EXPECT_TRUE(ctrl_.calls.empty());
}

// MessageName covers every type from kQryVersion to kAckSetSerial with no gap, and returns nullptr
// just past the last.
TEST(CtrlMessageNames, EveryTypeHasItsClassNameAndNoOtherTypeHasOne) {
  EXPECT_STREQ(MessageName(kQryVersion), "CQryVersion");
  EXPECT_STREQ(MessageName(CRpyProtocol::kType), "CRpyProtocol");
  EXPECT_STREQ(MessageName(kAckSetSerial), "CAckSetSerial");
  EXPECT_EQ(MessageName(kAckSetSerial + 1), nullptr);
  for (uint32_t type = kQryVersion; type <= kAckSetSerial; ++type) {
    EXPECT_NE(MessageName(type), nullptr) << type;
  }
}

}  // namespace
}  // namespace Haln::Protocol::Ctrl
