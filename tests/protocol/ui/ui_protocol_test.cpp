// The host's display client: the frames it sends, its states and results, what
// it tells its owner, and its time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clock/virtual_clock.h"
#include "midi/driver/virtual_driver.h"
#include "port/port_midi.h"
#include "protocol/timing.h"
#include "protocol/ui/ui_protocol.h"
#include "tests/support/bytes.h"
#include "tests/support/event_recorder.h"
#include "tests/support/frames.h"
#include "tests/support/virtual_peer.h"

namespace Efra::Protocol::UI {
namespace {

using namespace Drovik::Test;
using Haln::Protocol::UI::kAckBegin;
using Haln::Protocol::UI::kAckEnd;
using Haln::Protocol::UI::kRpyInfo;

// A frame as the instrument sends it, at version 1, the version the dispatcher accepts.
std::vector<uint8_t> Reply(uint8_t type, const char* payload) {
  return MakeFrame(6, 1, type, Bytes(payload));
}

// Keeps one line for each completion, with its arguments.
class COwnerRecorder : public IUIFinish {
 public:
  void AfterUIBegin(bool error) override { Note("AfterUIBegin(" + Flag(error) + ")"); }
  void AfterUIEnd(bool error) override { Note("AfterUIEnd(" + Flag(error) + ")"); }
  // Exactly count items are read from items. A refusal with count 0 therefore reads none and notes
  // only "(true, 0)".
  void OnInfoRecevied(bool error, uint32_t count,
                      const Haln::Protocol::UI::DisplayItem* items) override {
    std::string line = "OnInfoRecevied(" + Flag(error) + ", " + std::to_string(count);
    for (uint32_t i = 0; i < count; ++i) {
      line += ", [" + std::to_string(items[i].kind) + " " + std::to_string(items[i].rows) + " " +
              std::to_string(items[i].columns) + "]";
    }
    Note(line + ")");
  }
  void OnUIFailed() override { Note("OnUIFailed"); }

  // Joined with single spaces, so one string compares a whole sequence of completions, in order.
  std::string Calls() const {
    std::string joined;
    for (const std::string& call : calls) joined += (joined.empty() ? "" : " ") + call;
    return joined;
  }

  std::vector<std::string> calls;
  std::function<void()> then;  // runs after each completion is noted

 private:
  static std::string Flag(bool error) { return error ? "true" : "false"; }
  // The call is noted before then runs, so a completion that deletes the client is still recorded.
  void Note(const std::string& call) {
    calls.push_back(call);
    if (then) then();
  }
};

// A port that keeps what it is asked to send instead of sending it.
class CKeepingPort : public Efra::Port::CPortMIDI {
 public:
  CKeepingPort() : CPortMIDI(0x1A) {}
  // The buffer position is in bits, so GetPos() / 8 bytes are kept from the start of the data. The
  // count of frames kept so far is returned.
  int32_t Send(Haln::Port::CProtocolBase*, Haln::Port::CMsgBuffer& buffer) override {
    sent.emplace_back(buffer.GetData(), buffer.GetData() + buffer.GetPos() / 8);
    return static_cast<int32_t>(sent.size());
  }

  // Frames are joined with " | ", so an empty string means nothing was sent.
  std::string Sent() const {
    std::string joined;
    for (const auto& frame : sent) joined += (joined.empty() ? "" : " | ") + Hex(frame);
    return joined;
  }

  // Exposes which protocol occupies a slot, for the lifetime tests.
  Haln::Port::CProtocolBase* Holder(uint32_t number) const { return Slot(number); }

  std::vector<std::vector<uint8_t>> sent;
};

// The real client on the application's port, joined by a stream to a virtual
// instrument that keeps what it receives and answers through the same cable.
class UIProtocolOnTheWireTest : public testing::Test {
 protected:
  // The order matters: the driver is in use before the device is added, and the stream is created
  // on it. The port gets its stream before the client, which sends through the port, is built.
  void SetUp() override {
    MIDI::Driver::UseDriver(driver_);
    drum_ = driver_->AddDevice("Drum", &endpoint_);
    stream_ = MIDI::CreateStream({"Drum", "Drum"}, &port_, -1);
    ASSERT_NE(stream_, nullptr);
    port_.SetStream(stream_.get());
    client_ = std::make_unique<CUIProtocol>(&port_, &owner_);
  }
  // Undoes SetUp in reverse order: client, then stream, then driver.
  void TearDown() override {
    client_.reset();
    stream_.reset();
    MIDI::Driver::UseDriver(nullptr);
  }

  // The instrument answers, and the test waits until the owner has heard it.
  void Answer(uint8_t type, const char* payload) {
    // The count is taken before the reply is sent. A reply that reaches no completion therefore
    // makes the wait fail instead of passing on earlier calls.
    const size_t before = owner_.calls.size();
    drum_->SendToHost(Reply(type, payload));
    ASSERT_TRUE(PumpUntil([&] { return owner_.calls.size() > before; })) << payload;
  }

  std::shared_ptr<MIDI::Driver::CVirtualDriver> driver_ =
      std::make_shared<MIDI::Driver::CVirtualDriver>();
  CRecordingEndpoint endpoint_;
  std::shared_ptr<MIDI::Driver::CVirtualDevice> drum_;
  Efra::Port::CPortMIDI port_{0x1A};
  std::unique_ptr<MIDI::CStream> stream_;
  COwnerRecorder owner_;
  std::unique_ptr<CUIProtocol> client_;
};

// The second info reply changes where progress goes. After an item of two rows, 50 % goes to item
// 0 row 1 as 00 01 00 32. After an item of one row, 100 % goes to row 0 as 00 00 00 64. The text
// goes to item 0 row 0 with length 10, that is 16 characters.
TEST_F(UIProtocolOnTheWireTest, AnUpdateRunSendsTheseFrames) {
  EXPECT_EQ(client_->Begin(), CUIProtocol::kOk);
  Answer(kAckBegin, "00 00 00 00");
  EXPECT_EQ(client_->QueryInfo(), CUIProtocol::kOk);
  Answer(kRpyInfo, "00 00 00 00 01 00 02 10");  // one item of two rows
  EXPECT_EQ(client_->SetText("Erasing...      "), CUIProtocol::kOk);
  EXPECT_EQ(client_->SetProgress(50), CUIProtocol::kOk);
  EXPECT_EQ(client_->QueryInfo(), CUIProtocol::kOk);
  Answer(kRpyInfo, "00 00 00 00 01 00 01 10");  // one item of one row
  EXPECT_EQ(client_->SetProgress(100), CUIProtocol::kOk);
  EXPECT_EQ(client_->End(), CUIProtocol::kOk);
  Answer(kAckEnd, "00 00 00 00");

  EXPECT_EQ(owner_.Calls(),
            "AfterUIBegin(false) OnInfoRecevied(false, 1, [0 2 16]) "
            "OnInfoRecevied(false, 1, [0 1 16]) AfterUIEnd(false)");
  EXPECT_EQ(client_->GetState(), CUIProtocol::kReady);
  const std::vector<std::string> expected = {
      "F0 33 7F 1A 06 01 00 5A F7",
      "F0 33 7F 1A 06 01 04 7A F7",
      "F0 33 7F 1A 06 01 06 00 00 00 00 00 00 10 45 72 61 73 69 6E 67 2E 2E 2E 20 20 20 20 20 "
      "20 79 F7",
      "F0 33 7F 1A 06 01 07 00 01 00 32 63 F7",
      "F0 33 7F 1A 06 01 04 7A F7",
      "F0 33 7F 1A 06 01 07 00 00 00 64 65 F7",
      "F0 33 7F 1A 06 01 02 4A F7",
  };
  // Frames reach the instrument through the virtual driver, so the test waits until all seven have
  // arrived before comparing them.
  ASSERT_TRUE(endpoint_.WaitFor(expected.size()));
  std::vector<std::string> received;
  for (const auto& frame : endpoint_.Received()) received.push_back(Hex(frame));
  EXPECT_EQ(received, expected);
}

// The client on a port that keeps its frames. Answers are received into the
// port at once, so no event loop runs and the real 20 s time-out never fires.
struct CClientBench {
  // Steps that are not operations return this. It differs from the 0, 2 and 3 the table expects
  // from operations.
  static constexpr int kNoResult = -1;

  // Performs one named step: an operation, whose result is returned, or an
  // answer, an error report or a time-out.
  int Step(const std::string& name) {
    if (name == "Begin") return static_cast<int>(client.Begin());
    if (name == "End") return static_cast<int>(client.End());
    if (name == "QueryInfo") return static_cast<int>(client.QueryInfo());
    if (name == "SetText") return static_cast<int>(client.SetText("Hi"));
    if (name == "SetProgress") return static_cast<int>(client.SetProgress(50));
    if (name == "SendText") return static_cast<int>(client.SendText("Hi", 2));
    if (name == "SendProgress") return static_cast<int>(client.SendProgress(50, 1));
    if (name == "Error") {
      client.OnError(1);
      return kNoResult;
    }
    if (name == "Timeout") {
      // Stop comes first, so the client sees its timer idle when the expiry is notified.
      client.Stop();  // as a one-shot timer that has fired
      client.Notify();
      return kNoResult;
    }
    const struct {
      const char* name;
      uint8_t type;
      const char* payload;
    } answers[] = {
        {"AckBegin0", kAckBegin, "00 00 00 00"},
        {"AckBegin5", kAckBegin, "00 00 00 05"},
        {"AckEnd0", kAckEnd, "00 00 00 00"},
        {"AckEnd5", kAckEnd, "00 00 00 05"},
        {"RpyInfo", kRpyInfo, "00 00 00 00 01 00 02 10"},
        {"RpyInfoTwo", kRpyInfo, "00 00 00 00 02 01 01 14 00 02 10"},
        {"RpyInfo5", kRpyInfo, "00 00 00 05 00"},
    };
    for (const auto& answer : answers) {
      if (name == answer.name) {
        // The answer is received into the port directly, so its handling is complete before Step
        // returns.
        ReceiveExact(port, Reply(answer.type, answer.payload));
        return kNoResult;
      }
    }
    // A misspelt step in a table row fails the test instead of passing silently.
    ADD_FAILURE() << "no step named " << name;
    return kNoResult;
  }

  // port and owner are declared before client, so they are built before it and destroyed after it.
  // The client holds both addresses.
  CKeepingPort port;
  COwnerRecorder owner;
  CUIProtocol client{&port, &owner};
};

// kEither marks rows whose timer state is not checked.
enum class Timer { kStopped, kRunning, kEither };

TEST(UIProtocolStates, EveryStateAnswersEveryStepAsItsTableSays) {
  constexpr int kNone = CClientBench::kNoResult;
  // Operation results in the table: 0 when a request is sent, 2 while another request waits or the
  // client has failed, and 3 for SetText and SetProgress before a queried reply has given items.
  constexpr uint32_t kReady = CUIProtocol::kReady, kWaitInfo = CUIProtocol::kWaitInfo,
                     kWaitBegin = CUIProtocol::kWaitBegin, kWaitEnd = CUIProtocol::kWaitEnd,
                     kFailed = CUIProtocol::kFailed;
  const char* const kReqBegin = "F0 33 7F 1A 06 01 00 5A F7";
  const char* const kReqEnd = "F0 33 7F 1A 06 01 02 4A F7";
  const char* const kQryInfo = "F0 33 7F 1A 06 01 04 7A F7";
  // SetText writes to item 0, and SendText("Hi", 2) to item 2. Both carry length 02 and the bytes
  // 48 69.
  const char* const kHiItem0 = "F0 33 7F 1A 06 01 06 00 00 00 00 00 00 02 48 69 38 F7";
  const char* const kHiItem2 = "F0 33 7F 1A 06 01 06 02 00 00 00 00 00 02 48 69 5B F7";
  // Progress frames carry item, row, column and percent 32, that is 50. The four constants cover
  // items 0 and 1, each on rows 0 and 1.
  const char* const kHalfItem0Row0 = "F0 33 7F 1A 06 01 07 00 00 00 32 78 F7";
  const char* const kHalfItem0Row1 = "F0 33 7F 1A 06 01 07 00 01 00 32 63 F7";
  const char* const kHalfItem1Row0 = "F0 33 7F 1A 06 01 07 01 00 00 32 43 F7";
  const char* const kHalfItem1Row1 = "F0 33 7F 1A 06 01 07 01 01 00 32 58 F7";

  // Rows for progress follow the items of the last reply. After RpyInfo, item 0 has two rows, so
  // SetProgress uses row 1. SendProgress to item 1, which is unknown, uses row 0. After
  // RpyInfoTwo, item 0 has one row and item 1 has two, giving rows 0 and 1. A later RpyInfo
  // replaces those items.
  const struct {
    const char* setup;  // steps taken first, whose effects are not compared
    const char* step;
    int result;
    uint32_t state;
    const char* calls;
    const char* sent;
    Timer timer;
  } rows[] = {
      // Ready: one request at a time; text and progress once items are known.
      {"", "Begin", 0, kWaitBegin, "", kReqBegin, Timer::kRunning},
      {"", "End", 0, kWaitEnd, "", kReqEnd, Timer::kRunning},
      {"", "QueryInfo", 0, kWaitInfo, "", kQryInfo, Timer::kRunning},
      {"", "SetText", 3, kReady, "", "", Timer::kStopped},
      {"", "SetProgress", 3, kReady, "", "", Timer::kStopped},
      {"", "SendText", 0, kReady, "", kHiItem2, Timer::kStopped},
      {"", "SendProgress", 0, kReady, "", kHalfItem1Row0, Timer::kStopped},
      {"", "Error", kNone, kReady, "", "", Timer::kStopped},
      {"", "AckBegin0", kNone, kReady, "", "", Timer::kStopped},
      {"", "AckEnd5", kNone, kReady, "", "", Timer::kStopped},
      {"", "RpyInfo", kNone, kReady, "", "", Timer::kStopped},
      {"RpyInfo", "SetText", 3, kReady, "", "", Timer::kStopped},
      // WaitBegin.
      {"Begin", "AckBegin0", kNone, kReady, "AfterUIBegin(false)", "", Timer::kStopped},
      {"Begin", "AckBegin5", kNone, kReady, "AfterUIBegin(true)", "", Timer::kStopped},
      // Another answer leaves the wait, and its time-out, as they are.
      {"Begin", "AckEnd0", kNone, kWaitBegin, "", "", Timer::kRunning},
      {"Begin", "RpyInfo", kNone, kWaitBegin, "", "", Timer::kRunning},
      {"Begin", "Begin", 2, kWaitBegin, "", "", Timer::kRunning},
      {"Begin", "SetText", 2, kWaitBegin, "", "", Timer::kRunning},
      {"Begin", "SendProgress", 2, kWaitBegin, "", "", Timer::kRunning},
      // An error or a time-out fails the client, and the owner is told once.
      {"Begin", "Error", kNone, kFailed, "OnUIFailed", "", Timer::kStopped},
      {"Begin", "Timeout", kNone, kFailed, "OnUIFailed", "", Timer::kStopped},
      // WaitEnd: only a successful acknowledgement makes the client Ready.
      {"End", "AckEnd0", kNone, kReady, "AfterUIEnd(false)", "", Timer::kStopped},
      {"End", "AckEnd5", kNone, kFailed, "AfterUIEnd(true)", "", Timer::kStopped},
      {"End", "AckBegin0", kNone, kWaitEnd, "", "", Timer::kRunning},
      {"End", "QueryInfo", 2, kWaitEnd, "", "", Timer::kRunning},
      {"End", "Error", kNone, kFailed, "OnUIFailed", "", Timer::kStopped},
      {"End", "Timeout", kNone, kFailed, "OnUIFailed", "", Timer::kStopped},
      // WaitInfo: a refusal is reported and leaves the client waiting, for good.
      {"QueryInfo", "RpyInfo", kNone, kReady, "OnInfoRecevied(false, 1, [0 2 16])", "",
       Timer::kStopped},
      {"QueryInfo", "RpyInfoTwo", kNone, kReady, "OnInfoRecevied(false, 2, [1 1 20], [0 2 16])", "",
       Timer::kStopped},
      {"QueryInfo", "RpyInfo5", kNone, kWaitInfo, "OnInfoRecevied(true, 0)", "", Timer::kStopped},
      {"QueryInfo", "AckBegin0", kNone, kWaitInfo, "", "", Timer::kRunning},
      {"QueryInfo", "End", 2, kWaitInfo, "", "", Timer::kRunning},
      {"QueryInfo", "Error", kNone, kFailed, "OnUIFailed", "", Timer::kStopped},
      {"QueryInfo", "Timeout", kNone, kFailed, "OnUIFailed", "", Timer::kStopped},
      {"QueryInfo RpyInfo5", "Begin", 2, kWaitInfo, "", "", Timer::kStopped},
      {"QueryInfo RpyInfo5", "SetText", 2, kWaitInfo, "", "", Timer::kStopped},
      // Ready with items: progress goes to an item's second row when it has one.
      {"QueryInfo RpyInfo", "SetText", 0, kReady, "", kHiItem0, Timer::kStopped},
      {"QueryInfo RpyInfo", "SetProgress", 0, kReady, "", kHalfItem0Row1, Timer::kStopped},
      {"QueryInfo RpyInfo", "SendProgress", 0, kReady, "", kHalfItem1Row0, Timer::kStopped},
      {"QueryInfo RpyInfoTwo", "SetProgress", 0, kReady, "", kHalfItem0Row0, Timer::kStopped},
      {"QueryInfo RpyInfoTwo", "SendProgress", 0, kReady, "", kHalfItem1Row1, Timer::kStopped},
      {"QueryInfo RpyInfoTwo QueryInfo RpyInfo", "SendProgress", 0, kReady, "", kHalfItem1Row0,
       Timer::kStopped},
      // Failed: terminal; the owner has been told already.
      {"Begin Error", "Begin", 2, kFailed, "", "", Timer::kEither},
      {"Begin Error", "End", 2, kFailed, "", "", Timer::kEither},
      {"Begin Error", "QueryInfo", 2, kFailed, "", "", Timer::kEither},
      {"Begin Error", "SendText", 2, kFailed, "", "", Timer::kEither},
      {"Begin Error", "SendProgress", 2, kFailed, "", "", Timer::kEither},
      {"Begin Error", "SetText", 2, kFailed, "", "", Timer::kEither},
      {"Begin Error", "SetProgress", 2, kFailed, "", "", Timer::kEither},
      {"Begin Error", "AckBegin0", kNone, kFailed, "", "", Timer::kStopped},
      {"Begin Error", "Error", kNone, kFailed, "", "", Timer::kStopped},
      {"Begin Error", "Timeout", kNone, kFailed, "", "", Timer::kStopped},
      // A refused end fails the client through its answer, not a second time.
      {"End AckEnd5", "Error", kNone, kFailed, "", "", Timer::kStopped},
      {"End AckEnd5", "QueryInfo", 2, kFailed, "", "", Timer::kStopped},
      {"End AckEnd5", "AckEnd0", kNone, kFailed, "", "", Timer::kStopped},
  };
  for (const auto& row : rows) {
    const std::string name = std::string("after '") + row.setup + "', " + row.step;
    // Each row starts from a new bench, so no row depends on an earlier one.
    CClientBench bench;
    std::istringstream setup(row.setup);
    for (std::string step; setup >> step;) bench.Step(step);
    // Frames and completions from the setup steps are cleared, so only the step under test is
    // compared.
    bench.port.sent.clear();
    bench.owner.calls.clear();

    EXPECT_EQ(bench.Step(row.step), row.result) << name;
    EXPECT_EQ(bench.client.GetState(), row.state) << name;
    EXPECT_EQ(bench.owner.Calls(), row.calls) << name;
    EXPECT_EQ(bench.port.Sent(), row.sent) << name;
    // The timer is read only for rows that are not kEither, since some rows in Failed leave its
    // state open.
    if (row.timer != Timer::kEither) {
      EXPECT_EQ(bench.client.IsRunning(), row.timer == Timer::kRunning) << name;
    }
  }
}

TEST(UIProtocolText, ALongTextIsCutTo33Characters) {
  CClientBench bench;
  // Item 4 goes out as the first byte, and the text is cut to length 21, that is 33, as the
  // encoder in the messages test does.
  EXPECT_EQ(bench.client.SendText("0123456789012345678901234567890123456789", 4), 0u);
  EXPECT_EQ(bench.port.Sent(),
            "F0 33 7F 1A 06 01 06 04 00 00 00 00 00 21 30 31 32 33 34 35 36 37 38 39 30 31 32 "
            "33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 17 F7");
}

// The real 20 s time-out, on a clock the test drives.
class UIProtocolTimeoutTest : public testing::Test {
 protected:
  // The clock is put in force after it is built and undone before it is destroyed, as in the
  // time-out handler tests.
  Drovik::Clock::CVirtualClock clock_;
  const Drovik::Clock::CUseClock useClock_{clock_};
};

TEST_F(UIProtocolTimeoutTest, ARequestLeftUnansweredFailsTheClientAndTellsTheOwner) {
  // Each request arms a one-shot timer of transferTimeoutMs. Pumping the virtual clock until
  // Failed shows that its expiry fails the client and calls OnUIFailed alone.
  for (const char* request : {"Begin", "End", "QueryInfo"}) {
    CClientBench bench;
    ASSERT_EQ(bench.Step(request), 0) << request;
    EXPECT_EQ(bench.client.GetInterval(), Drovik::Timings().transferTimeoutMs) << request;
    EXPECT_TRUE(bench.client.IsOneShot()) << request;
    ASSERT_TRUE(PumpUntil([&] { return bench.client.GetState() == CUIProtocol::kFailed; }))
        << request;
    EXPECT_EQ(bench.owner.Calls(), "OnUIFailed") << request;
  }
}

TEST_F(UIProtocolTimeoutTest, AnAnswerAfterTheTimeOutChangesNothing) {
  CClientBench bench;
  bench.Step("Begin");
  // Only the timer's expiry can bring Failed here, since no answer has been received.
  ASSERT_TRUE(PumpUntil([&] { return bench.client.GetState() == CUIProtocol::kFailed; }));
  bench.owner.calls.clear();
  // The late acknowledgement is received after the failure and must change neither the state, the
  // timer nor the owner's calls.
  bench.Step("AckBegin0");
  EXPECT_EQ(bench.client.GetState(), CUIProtocol::kFailed);
  EXPECT_FALSE(bench.client.IsRunning());
  EXPECT_TRUE(bench.owner.calls.empty());
}

TEST_F(UIProtocolTimeoutTest, AnAnswerInTimeCancelsTheTimeOut) {
  CClientBench bench;
  bench.Step("Begin");
  bench.Step("AckBegin0");
  // Pumping three periods after the acknowledgement shows that the acknowledgement stopped the
  // timer.
  PumpFor(std::chrono::milliseconds(3 * Drovik::Timings().transferTimeoutMs));
  EXPECT_EQ(bench.client.GetState(), CUIProtocol::kReady);
  EXPECT_EQ(bench.owner.Calls(), "AfterUIBegin(false)");
}

TEST(UIProtocolLifetime, HoldsSlotSixFromConstructionToDestruction) {
  CKeepingPort port;
  COwnerRecorder owner;
  auto client = std::make_unique<CUIProtocol>(&port, &owner);
  // The client takes slot 6 when it is built.
  EXPECT_EQ(port.Holder(6), client.get());
  // A request is left outstanding, so the client is destroyed while waiting.
  client->Begin();
  client.reset();
  // Destruction puts the dummy back into slot 6, so a later answer for that slot is still received
  // with result 0 but reaches no owner.
  EXPECT_EQ(port.Holder(6), &Haln::Port::CProtocolDummy::Instance());
  EXPECT_EQ(ReceiveExact(port, Reply(kAckBegin, "00 00 00 00")), 0u);
  EXPECT_TRUE(owner.calls.empty());
}

// The owner of a finished display deletes it from within the completion.
TEST(UIProtocolLifetime, TheOwnerMayDeleteTheClientInACompletion) {
  // Each case is a completion that ends a wait. In it the owner resets the client, and the case
  // passes only if Receive returns 0 with the client gone and exactly one completion noted.
  const struct {
    uint32_t (CUIProtocol::*request)();
    uint8_t type;
    const char* payload;
  } cases[] = {
      {&CUIProtocol::Begin, kAckBegin, "00 00 00 05"},
      {&CUIProtocol::End, kAckEnd, "00 00 00 00"},
      {&CUIProtocol::End, kAckEnd, "00 00 00 05"},
      {&CUIProtocol::QueryInfo, kRpyInfo, "00 00 00 00 01 00 02 10"},
      {&CUIProtocol::QueryInfo, kRpyInfo, "00 00 00 05 00"},
  };
  for (const auto& c : cases) {
    CKeepingPort port;
    COwnerRecorder owner;
    auto client = std::make_unique<CUIProtocol>(&port, &owner);
    owner.then = [&] { client.reset(); };
    // Calls the member function the case names on the client.
    ASSERT_EQ(((*client).*c.request)(), 0u);
    EXPECT_EQ(ReceiveExact(port, Reply(c.type, c.payload)), 0u);
    EXPECT_EQ(client, nullptr) << c.payload;
    EXPECT_EQ(owner.calls.size(), 1u) << c.payload;
  }
}

}  // namespace
}  // namespace Efra::Protocol::UI
