// The simulated drum, spoken to in literal frames: its replies byte for byte,
// its restarts, its flash after an update, and its faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "protocol/ctrl/ctrl_messages.h"
#include "protocol/it/it_messages.h"
#include "sim/sim_instrument.h"
#include "tests/support/bytes.h"
#include "tests/support/frames.h"
#include "tests/support/protocol_sinks.h"

namespace Drovik::Sim {
namespace {

using namespace Drovik::Test;
namespace IT = Haln::Protocol::IT;
namespace Ctrl = Haln::Protocol::Ctrl;

// A small image: an OS section of 300 bytes at 0x8000 and a data section of 2.
std::vector<uint8_t> SmallImage() {
  // The header is 80 bytes: four strings of five 4-byte words. SendImage reads the OS bytes from
  // offset 80 and the data bytes from offset 380.
  std::vector<uint8_t> image = Bytes(
      "00000000 0000007D 00000007 00008000 0000012C"
      "00000002 00000000 00000000 01F00024 00000002"
      "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"
      "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
  // Each OS byte is i * 7 kept to 8 bits. The two bytes pushed after them are the data section.
  for (int i = 0; i < 300; ++i) image.push_back(static_cast<uint8_t>(i * 7));
  image.push_back(0x12);
  image.push_back(0x34);
  return image;
}

class SimInstrumentTest : public testing::Test {
 protected:
  void Start(CSimSettings settings = {}) {
    // Whatever the caller passes, the restart time is forced to 100 ms, so reboots in these tests
    // stay short.
    settings.rebootMs = 100;
    // The callback receives every frame the drum emits, including single-byte clock, sensing and
    // noise frames. It appends each frame under mutex_ and wakes any waiter.
    drum_ = std::make_unique<CSimInstrument>(settings, image_.data(),
                                             static_cast<uint32_t>(image_.size()),
                                             [this](const std::vector<uint8_t>& frame) {
                                               std::lock_guard<std::mutex> lock(mutex_);
                                               replies_.push_back(frame);
                                               arrived_.notify_all();
                                             });
  }

  // Sends a frame and returns the drum's reply (the last frame of ours it sent),
  // or an empty vector after a wait.
  std::vector<uint8_t> Ask(const std::vector<uint8_t>& frame,
                           std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    replies_.clear();
    // mutex_ is released before OnHostMessage. If the drum replies from inside that call, its
    // callback locks mutex_, and std::mutex would deadlock if this thread still held it.
    lock.unlock();
    drum_->OnHostMessage(frame);
    lock.lock();
    // The filter keeps only frames of at least 9 bytes whose second byte is 0x33. Single-byte
    // clock and noise frames never count as a reply.
    auto ours = [](const std::vector<uint8_t>& m) { return m.size() >= 9 && m[1] == 0x33; };
    // On timeout the predicate is still false and Ask returns empty. With a wait of 0, Ask only
    // checks what has already arrived.
    if (!arrived_.wait_for(lock, wait,
                           [&] { return !replies_.empty() && ours(replies_.back()); })) {
      return {};
    }
    // Only the last matching frame is returned. Any earlier frames left in replies_ stay there for
    // tests that look at them directly.
    return replies_.back();
  }
  std::string AskHex(const char* frame) { return Hex(Ask(Bytes(frame))); }

  // The drum answers before OnHostMessage returns: a short wait is enough to
  // tell a lost reply.
  template <class Message>
  std::vector<uint8_t> Request(Message&& message) {
    // requestWait_ is 10 s unless a test shortens it. The power-cut test lowers it so a lost reply
    // gives up quickly.
    return Ask(Encoded(message), requestWait_);
  }

  void RebootInto(uint32_t mode) {
    EXPECT_TRUE(
        Ask(Encoded(Ctrl::CReqReboot(&host_.Ctrl(), mode)), std::chrono::milliseconds(50)).empty());
    AwaitReturn();
  }

  // Silent while it restarts, then answering again.
  void AwaitReturn() {
    // The loop makes up to 200 version queries of 50 ms each, giving the drum about 10 s to answer
    // before the test fails.
    for (int i = 0; i < 200; ++i) {
      if (!Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7"), std::chrono::milliseconds(50)).empty()) return;
    }
    FAIL() << "the drum did not come back";
  }

  // Each time its ports go, for how long.
  void RecordPortsGone() {
    drum_->SetPortsGoneListener([this](std::chrono::milliseconds goneFor) {
      std::lock_guard<std::mutex> lock(mutex_);
      portsGone_.push_back(goneFor);
    });
  }

  // Member order matters. image_ and the mutex, condition variable and reply list used by the
  // callback are all declared before drum_. So drum_ is destroyed first, before anything its
  // callback touches.
  std::vector<uint8_t> image_ = SmallImage();
  CSinkPort host_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<uint8_t>> replies_;
  std::vector<std::chrono::milliseconds> portsGone_;
  // This is the wait Request uses for each update step. It is read on every call, so changing it
  // mid-test affects the requests that follow.
  std::chrono::milliseconds requestWait_ = std::chrono::seconds(10);
  std::unique_ptr<CSimInstrument> drum_;
};

TEST_F(SimInstrumentTest, RepliesAreTheseFrames) {
  CSimSettings settings;
  settings.osVersion = 258;
  settings.osBuild = 7;
  settings.bootVersion = 258;
  settings.bootBuild = 7;
  settings.mode = 4;
  // OS and boot loader are given the same version and build, and the drum starts in mode 4.
  Start(settings);
  const struct {
    const char* request;
    uint8_t protocol, type;
    const char* payload;
  } cases[] = {
      {"F0 33 7F 1A 07 00 06 00 62 F7", 7, 7, "00 00 40 40 00 01 60"},  // version of the OS
      {"F0 33 7F 1A 07 00 06 04 42 F7", 7, 7, "00 00 40 40 00 01 60"},  // of the boot loader
      {"F0 33 7F 1A 07 00 00 58 F7", 7, 1, "00 00 00 00 00 04 00 00 40 40 00 01 60 00 00 00 00 00"},
      {"F0 33 7F 1A 07 00 02 48 F7", 7, 3, "03 02 01 06 01 07 00"},
      {"F0 33 7F 1A 02 01 00 34 F7", 2, 1,
       "00 00 20 00 00 00 00 00 00 01 00 00 00 00 00 02 00 00 00 00 00 00 00 00"},
      {"F0 33 7F 1A 06 01 04 7A F7", 6, 5, "00 00 00 00 01 00 02 10"},
      {"F0 33 7F 1A 06 01 00 5A F7", 6, 1, "00 00 00 00"},
      {"F0 33 7F 1A 06 01 02 4A F7", 6, 3, "00 00 00 00"},
      // an erase request for block 4 of memory 0
      {"F0 33 7F 1A 02 01 08 00 00 00 00 00 00 00 00 00 00 20 3A F7", 2, 9, "00 00 00"},
  };
  for (const auto& c : cases) {
    // Replies on protocol 7 are framed with version 0, and replies on every other protocol with
    // version 1. Each expected frame is rebuilt through MakeFrame, so its checksum is computed
    // rather than written out.
    const uint8_t version = c.protocol == 7 ? 0 : 1;
    EXPECT_EQ(AskHex(c.request), Hex(MakeFrame(c.protocol, version, c.type, Bytes(c.payload))))
        << c.request;
  }
  // The version reply for a component it does not know: status 3.
  EXPECT_EQ(Hex(Ask(MakeFrame(7, 0, 6, {0x01}))),
            Hex(MakeFrame(7, 0, 7, Bytes("03 7F 7F 60 7F 7F 60"))));
}

TEST_F(SimInstrumentTest, InItsOSItListsOnlyTheControlProtocolAndIgnoresTransfers) {
  // With default settings the drum runs its OS. Its protocol list is expected to be the shorter
  // one, and a transfer request gets no reply within 100 ms.
  Start();
  EXPECT_EQ(AskHex("F0 33 7F 1A 07 00 02 48 F7"), Hex(MakeFrame(7, 0, 3, Bytes("01 07 00"))));
  EXPECT_TRUE(Ask(Bytes("F0 33 7F 1A 02 01 00 34 F7"), std::chrono::milliseconds(100)).empty());
}

TEST_F(SimInstrumentTest, BadFramesAreIgnored) {
  Start();
  for (const char* frame : {
           "F0 33 7F 1A 07 00 00 59 F7",  // checksum
           "F0 33 7F 1B 07 00 00 58 F7",  // another device
           "F0 41 7F 1A 07 00 00 58 F7",  // another maker
           "F0 33 7F 1A 07 F7",           // short
           "F0 33 7F 1A 07 00 06 62 F7",  // a version query without its component
       }) {
    // Each malformed frame must be dropped silently, with no reply within 100 ms.
    EXPECT_TRUE(Ask(Bytes(frame), std::chrono::milliseconds(100)).empty()) << frame;
  }
  // The device byte 0x7F passed to MakeFrame must be answered even though it differs from the
  // drum's own device byte.
  EXPECT_FALSE(Ask(MakeFrame(7, 0, 0, {}, 0x7F)).empty()) << "any device: 0x7F";
}

TEST_F(SimInstrumentTest, ARebootSilencesItThenItComesBackInTheModeAskedFor) {
  Start();
  RebootInto(4);
  auto reply = Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7"));
  // A version reply is 27 bytes long, and byte 12 carries the mode the drum is in.
  ASSERT_EQ(reply.size(), 27u);
  EXPECT_EQ(reply[12], 4) << "update mode";
  RebootInto(0);
  reply = Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7"));
  EXPECT_EQ(reply[12], 0);
}

// Sends the image's sections as the host does, and returns the statuses.
class SimUpdateTest : public SimInstrumentTest {
 protected:
  uint32_t SendSection(uint32_t memory, uint32_t address, const uint8_t* data, uint32_t size,
                       bool erase) {
    std::vector<uint32_t> statuses;
    auto status = [](const std::vector<uint8_t>& reply) {
      // An acknowledgement is 12 bytes, and byte 9 holds its status. A missing or differently
      // sized reply becomes 0xFF, so a lost answer stops the send like any failure.
      return reply.size() == 12 ? uint32_t{reply[9]} : 0xFFu;  // the status' low bits
    };
    if (erase) {
      // Blocks are taken at 256 bytes, which matches eraseBlockSize in the tests that erase. For
      // example, 0x8000 with 300 bytes gives blocks 128 through (0x8000 + 299) / 256 = 129.
      for (uint32_t block = address / 256; block <= (address + size - 1) / 256; ++block) {
        IT::CReqErase request(&host_.IT());
        request.memory = memory;
        request.block = block;
        // The first nonzero status ends the send, so later blocks and the transfer are never
        // attempted.
        if (uint32_t s = status(Request(request)); s != 0) return s;
      }
    }
    IT::CReqXfrBegin begin(&host_.IT());
    begin.memory = memory;
    begin.address = address;
    begin.size = size;
    if (uint32_t s = status(Request(begin)); s != 0) return s;
    uint32_t sum = 0;
    // Data goes out in frames of at most 99 bytes, so 300 bytes take frames of 99, 99, 99 and 3.
    for (uint32_t sent = 0; sent < size; sent += 99) {
      IT::CReqXfrData block(&host_.IT());
      block.length = std::min<uint32_t>(99, size - sent);
      block.data = data + sent;
      // The sum is accumulated in 32 bits over exactly the bytes sent. End truncates it to 16
      // bits, the same way Sum does in the flash tests.
      for (uint32_t i = 0; i < block.length; ++i) sum += block.data[i];
      if (uint32_t s = status(Request(block)); s != 0) return s;
    }
    IT::CReqXfrEnd end(&host_.IT());
    end.checksum = static_cast<uint16_t>(sum);
    return status(Request(end));
  }
  uint32_t SendImage() {
    const uint8_t* os = image_.data() + 80;
    if (uint32_t s = SendSection(0, 0x8000, os, 300, true); s != 0) return s;
    // Memory 2 takes writes without erasing, so the 2-byte data section is sent with erase off. It
    // runs only if the OS section succeeded.
    return SendSection(2, 0x01F00024, os + 300, 2, false);
  }
  std::vector<uint8_t> Version() { return Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7")); }
};

TEST_F(SimUpdateTest, AfterAWholeUpdateItReportsTheImagesVersion) {
  CSimSettings settings;
  settings.eraseBlockSize = 256;
  Start(settings);
  RebootInto(4);
  ASSERT_EQ(SendImage(), 0u);
  RebootInto(0);
  // mode 0, version 125, build 7
  EXPECT_EQ(
      Hex(Version()),
      Hex(MakeFrame(7, 0, 1, Bytes("00 00 00 00 00 00 00 00 1F 20 00 01 60 00 00 00 00 00"))));
  const CSimSummary summary = drum_->Summary();
  EXPECT_TRUE(summary.holdsImage);
  // 302 bytes is the 300 OS bytes plus the 2 data bytes.
  EXPECT_EQ(summary.bytesFlashed, 302u);
}

TEST_F(SimUpdateTest, AfterAPartialUpdateItKeepsItsOldVersion) {
  CSimSettings settings;
  settings.eraseBlockSize = 256;
  Start(settings);
  RebootInto(4);
  // Only the OS section is sent. Without the data section the image counts as unfinished.
  ASSERT_EQ(SendSection(0, 0x8000, image_.data() + 80, 300, true), 0u);
  RebootInto(0);
  auto reply = Version();
  ASSERT_EQ(reply.size(), 27u);
  EXPECT_EQ(Hex(std::vector<uint8_t>(reply.begin() + 14, reply.begin() + 20)),
            Hex(Bytes("00 1E 00 00 19 20")))
      << "version 120, build 101";
  EXPECT_FALSE(drum_->Summary().holdsImage);
}

TEST_F(SimUpdateTest, AnAcknowledgementCarriesTheStatusItWasToldTo) {
  CSimSettings settings;
  settings.eraseBlockSize = 256;
  // An acknowledgement fault is injected for transfer data. SendImage returns the status of the
  // first acknowledgement that is not zero.
  settings.faults.ackStatus.push_back({IT::kAckXfrData, 2, 1});
  Start(settings);
  RebootInto(4);
  EXPECT_EQ(SendImage(), 0x20u) << "status 1, coded";
}

TEST_F(SimUpdateTest, AfterTheUpdateItCanReportAWrongModeVersionAndBuild) {
  CSimSettings settings;
  settings.eraseBlockSize = 256;
  // These three faults replace what the drum reports after a finished update. The update itself
  // still succeeds.
  settings.faults.modeAfterUpdate = 4;
  settings.faults.versionAfterUpdate = 123;
  settings.faults.buildAfterUpdate = 5;
  Start(settings);
  RebootInto(4);
  ASSERT_EQ(SendImage(), 0u);
  RebootInto(0);
  auto reply = Version();
  ASSERT_EQ(reply.size(), 27u);
  EXPECT_EQ(reply[12], 4);
  EXPECT_EQ(Hex(std::vector<uint8_t>(reply.begin() + 14, reply.begin() + 20)),
            Hex(Bytes("00 1E 60 00 01 20")));
}

// The power fails right after the second data frame is acknowledged: the
// third is lost with the drum, its ports go for the time of the cut, and it
// comes back in update mode. The flash keeps what was written but not the
// open section, and with its OS incomplete it boots nothing else until
// another update has finished the image; the power fails only once.
TEST_F(SimUpdateTest, APowerCutMidTransferLeavesItInUpdateModeUntilAnUpdateEnds) {
  CSimSettings settings;
  settings.eraseBlockSize = 256;
  // The cut comes after two data frames have been acknowledged, so 2 * 99 = 198 bytes reach the
  // flash.
  settings.faults.powerCutAfterBlocks = 2;
  settings.faults.powerCutMs = 200;
  Start(settings);
  RecordPortsGone();
  RebootInto(4);
  // The third data frame gets no answer, so this short wait turns it into 0xFF quickly instead of
  // after 10 s.
  requestWait_ = std::chrono::milliseconds(100);
  EXPECT_EQ(SendImage(), 0xFFu) << "the third data frame is answered";
  EXPECT_EQ(portsGone_, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200)});
  AwaitReturn();
  // Only two data frames appear in the drum's record. The lost third one was never logged as
  // received.
  const auto messages = drum_->Conversation().Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "(power cut)"), 1);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "CReqXfrData"), 2);
  EXPECT_EQ(drum_->Summary().bytesFlashed, 198u);
  auto reply = Version();
  ASSERT_EQ(reply.size(), 27u);
  EXPECT_EQ(reply[12], 4) << "back in update mode";

  IT::CReqXfrData block(&host_.IT());
  const uint8_t byte = 0;
  block.length = 1;
  block.data = &byte;
  // The reply is not checked here. The drum's own record of its last entry shows the refusal.
  Request(block);
  EXPECT_EQ(drum_->Conversation().Entries().back().fields, "status=5") << "no section open";
  RebootInto(0);
  EXPECT_EQ(Version()[12], 4) << "an incomplete OS does not boot";

  // A complete second update is what lets the OS boot again. Only one port outage is recorded, so
  // the cut did not repeat.
  ASSERT_EQ(SendImage(), 0u);
  RebootInto(0);
  EXPECT_EQ(
      Hex(Version()),
      Hex(MakeFrame(7, 0, 1, Bytes("00 00 00 00 00 00 00 00 1F 20 00 01 60 00 00 00 00 00"))));
  EXPECT_TRUE(drum_->Summary().holdsImage);
  EXPECT_EQ(portsGone_.size(), 1u);
}

// Its own restart takes 100 ms, but it hears nothing until its ports have
// been back for the deaf time (counted from the restart request when its
// ports stay): a host asking at once gets no answer.
TEST_F(SimInstrumentTest, AfterARestartItIsDeafWhileItsPortsAreBack) {
  const struct {
    uint32_t vanishMs, deafMs;
    std::chrono::milliseconds silent;
  } cases[] = {
      {300, 400, std::chrono::milliseconds(700)},
      {0, 500, std::chrono::milliseconds(500)},
  };
  for (const auto& c : cases) {
    CSimSettings settings;
    settings.faults.vanishMs = c.vanishMs;
    settings.faults.deafMs = c.deafMs;
    // Start replaces drum_ on each pass, destroying the previous drum. portsGone_ is then cleared
    // so only this case's outages are counted.
    Start(settings);
    portsGone_.clear();
    RecordPortsGone();
    const auto asked = std::chrono::steady_clock::now();
    RebootInto(4);
    // The clock starts before RebootInto, so the elapsed time includes its 50 ms silent ask and
    // all of AwaitReturn's polling.
    EXPECT_GE(std::chrono::steady_clock::now() - asked, c.silent) << c.vanishMs << "/" << c.deafMs;
    EXPECT_EQ(portsGone_.size(), c.vanishMs > 0 ? 1u : 0u);
  }
}

TEST_F(SimInstrumentTest, FaultsOfTheReplies) {
  CSimSettings settings;
  settings.mode = 4;
  // The second version query on protocol 7 goes unanswered, and the first list reply carries a bad
  // checksum.
  settings.faults.noReply.push_back({{7, 0}, 2});
  settings.faults.badChecksum.push_back({{7, 2}, 1});
  settings.faults.noTransferProtocol = true;
  settings.faults.displayVersion = 2;
  settings.faults.staysInNormalMode = true;
  Start(settings);
  EXPECT_FALSE(Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7")).empty());
  EXPECT_TRUE(Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7"), std::chrono::milliseconds(100)).empty())
      << "the second version query is lost";
  EXPECT_FALSE(Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7")).empty());
  const auto list = Ask(Bytes("F0 33 7F 1A 07 00 02 48 F7"));
  auto good = MakeFrame(7, 0, 3, Bytes("02 06 02 07 00"));
  EXPECT_NE(Hex(list), Hex(good)) << "a wrong checksum";
  // The second-to-last byte, the one before the closing F7, is the checksum. Flipping its lowest
  // bit in the correct frame must reproduce exactly what the drum sent.
  good[good.size() - 2] ^= 0x01;
  EXPECT_EQ(Hex(list), Hex(good));
  RebootInto(4);
  // Because staysInNormalMode is set, a reboot into mode 4 still leaves it reporting mode 0.
  EXPECT_EQ(Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7"))[12], 0) << "it stayed in its OS";
}

TEST_F(SimInstrumentTest, ADisplayCanStaySilentOrOfferOtherItems) {
  CSimSettings settings;
  settings.mode = 4;
  settings.displayItems = {{1, 1, 8}, {2, 4, 20}};
  settings.faults.displaySilentBegin = true;
  Start(settings);
  EXPECT_EQ(AskHex("F0 33 7F 1A 06 01 04 7A F7"),
            Hex(MakeFrame(6, 1, 5, Bytes("00 00 00 00 02 01 01 08 02 04 14"))));
  // With displaySilentBegin set, the begin request gets no answer, but the end request after it
  // still does.
  EXPECT_TRUE(Ask(Bytes("F0 33 7F 1A 06 01 00 5A F7"), std::chrono::milliseconds(100)).empty());
  EXPECT_FALSE(Ask(Bytes("F0 33 7F 1A 06 01 02 4A F7")).empty()) << "but it ends";
}

// A display of ten items announces ten and describes the first eight.
TEST_F(SimInstrumentTest, ADisplayOfMoreThanEightItemsSendsTheFirstEight) {
  CSimSettings settings;
  settings.mode = 4;
  settings.displayItems.clear();
  for (uint32_t i = 0; i < 10; ++i) settings.displayItems.push_back({i, 1, 8});
  Start(settings);
  EXPECT_EQ(AskHex("F0 33 7F 1A 06 01 04 7A F7"),
            Hex(MakeFrame(6, 1, 5,
                          Bytes("00 00 00 00 0A 00 01 08 01 01 08 02 01 08 03 01 08 04 01 08 05 "
                                "01 08 06 01 08 07 01 08"))));
}

// The second version query is answered, as it was then, 300 ms late; the
// third at once, before it.
TEST_F(SimInstrumentTest, ALateReplyComesAfterItsTime) {
  CSimSettings settings;
  settings.faults.lateReply.push_back({{{7, 0}, 2}, 300});
  Start(settings);
  EXPECT_FALSE(Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7")).empty());
  // With a wait of 0 the late second reply is not there yet, so this Ask returns empty at once.
  EXPECT_TRUE(Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7"), std::chrono::milliseconds(0)).empty());
  EXPECT_FALSE(Ask(Bytes("F0 33 7F 1A 07 00 00 58 F7")).empty());
  std::unique_lock<std::mutex> lock(mutex_);
  // replies_ is not cleared after the third Ask, so two entries here mean the late reply arrived
  // after the third reply.
  EXPECT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
    return replies_.size() >= 2;
  })) << "the late one follows";
  const auto messages = drum_->Conversation().Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "CRpyVersion"), 3);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "(answered late)"), 1);
}

TEST_F(SimInstrumentTest, NoiseSurroundsEveryReply) {
  CSimSettings settings;
  settings.faults.noise = true;
  Start(settings);
  // OnHostMessage is called directly instead of through Ask, so replies_ keeps every frame the
  // drum sent around its reply, noise included.
  drum_->OnHostMessage(Bytes("F0 33 7F 1A 07 00 00 58 F7"));
  std::unique_lock<std::mutex> lock(mutex_);
  ASSERT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(10),
                                [&] { return !replies_.empty() && replies_.back().size() == 27; }));
  // The version reply is the 27-byte frame. More than five frames in total means noise came before
  // or after it, and the first frame is a lone 0xF8.
  EXPECT_GT(replies_.size(), 5u);
  EXPECT_EQ(replies_.front(), std::vector<uint8_t>{0xF8});
}

// 24 clocks to the beat with sensing among them, unasked, and nothing else.
TEST_F(SimInstrumentTest, AClockRunsFromStartUp) {
  CSimSettings settings;
  settings.faults.clockBpm = 300;
  Start(settings);
  // count reads replies_ without taking the lock itself. It is called only where mutex_ is already
  // held.
  auto count = [&](uint8_t status) {
    return std::count(replies_.begin(), replies_.end(), std::vector<uint8_t>{status});
  };
  std::unique_lock<std::mutex> lock(mutex_);
  // 48 clocks make two beats at 24 clocks per beat. At 300 bpm a beat lasts 200 ms, so this takes
  // about 400 ms.
  ASSERT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return count(0xF8) >= 48; }));
  EXPECT_GE(count(0xFE), 1);
  // Every frame received is a clock or a sensing byte. std::count returns a signed count, so the
  // size is cast to long to match.
  EXPECT_EQ(count(0xF8) + count(0xFE), static_cast<long>(replies_.size()));
}

TEST_F(SimInstrumentTest, TheConversationIsRecorded) {
  Start();
  Ask(Bytes("F0 33 7F 1A 07 00 06 00 62 F7"));
  const auto entries = drum_->Conversation().Entries();
  // One version query produces exactly two entries: the host's request and the drum's reply, each
  // with its message name and its fields as text.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].fromHost);
  EXPECT_EQ(entries[0].message, "CQryVersionSpec");
  EXPECT_EQ(entries[0].fields, "component=0");
  EXPECT_FALSE(entries[1].fromHost);
  EXPECT_EQ(entries[1].message, "CRpyVersionSpec");
  EXPECT_EQ(entries[1].fields, "status=0 version=120 build=101");
}

}  // namespace
}  // namespace Drovik::Sim
