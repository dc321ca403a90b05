// The image-transfer driver on the real port, over the in-process MIDI
// backend, against the simulated drum in update mode: what reaches the drum
// and in which order, what the flash holds afterwards, what the window is
// told, and how every failure ends; with the real time constants, on a clock
// the test drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "clock/virtual_clock.h"
#include "image/bin_resource.h"
#include "midi/driver/virtual_driver.h"
#include "midi/midi_stream.h"
#include "protocol/timing.h"
#include "sim/virtual_drum.h"
#include "tests/support/bytes.h"
#include "tests/support/event_recorder.h"
#include "tests/support/frames.h"
#include "tests/support/progress_recorder.h"
#include "update/it_protocol.h"

namespace {

using namespace Drovik::Test;
using Drovik::Sim::CSimSettings;
using Drovik::Sim::DisplayItemSetting;

constexpr uint32_t kSendSize = 128;

class COwnerLog : public IITFinish {
 public:
  void ITProtocolFinished(bool done) override {
    finished.push_back(done);
    if (stops != nullptr) stops->StopTransfer();
  }

  std::vector<bool> finished;
  CITProtocol* stops = nullptr;  // stopped from inside the call, as an engine does
};

// An image built here: four entries, the used ones first, then the sections'
// bytes, which differ from section to section and from byte to byte.
struct Section {
  uint32_t type;
  uint32_t address;
  uint32_t size;
};

std::vector<uint8_t> MakeImage(const std::vector<Section>& sections) {
  std::vector<uint8_t> image;
  auto word = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) image.push_back(uint8_t(value >> shift));
  };
  for (size_t i = 0; i < 4; ++i) {
    if (i < sections.size()) {
      for (uint32_t w : {sections[i].type, 1u, 1u, sections[i].address, sections[i].size}) word(w);
    } else {
      image.insert(image.end(), 20, 0xFF);
    }
  }
  for (size_t i = 0; i < sections.size(); ++i) {
    for (uint32_t n = 0; n < sections[i].size; ++n) {
      image.push_back(static_cast<uint8_t>(n * 7 + i * 61 + (n >> 8) + 3));
    }
  }
  return image;
}

uint32_t ByteSum(const uint8_t* data, uint32_t size) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < size; ++i) sum += data[i];
  return sum % 65536;
}

const DisplayItemSetting kTextItem{0, 2, 16};
const DisplayItemSetting kBarOnlyItem{1, 2, 16};

// The driver on a CPort whose stream runs to a simulated drum in update mode.
// Made with an image of its own, or the built-in one.
class CRig {
 public:
  CRig(CSimSettings settings, bool display, std::vector<uint8_t> image = {})
      : image_(std::move(image)) {
    settings.mode = 4;
    settings.rebootMs = 10;
    const uint8_t* bytes = image_.empty() ? builtIn_.GetData() : image_.data();
    const uint32_t size =
        image_.empty() ? builtIn_.GetSize() : static_cast<uint32_t>(image_.size());
    header_ = std::make_unique<CImageHeader>(bytes, size);
    EXPECT_TRUE(header_->IsValid());
    driver_ = std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
    drum_ = std::make_unique<Drovik::Sim::CVirtualDrum>(*driver_, std::move(settings), bytes, size);
    Efra::MIDI::Driver::UseDriver(driver_);
    port_.SetStream(Efra::MIDI::CreateStream(
        {Drovik::Sim::kSimulatorName, Drovik::Sim::kSimulatorName}, &port_, -1));
    it_ = std::make_unique<CITProtocol>(&port_, &owner, &progress, storage_, kSendSize, display);
    port_.Register(it_.get());
  }
  ~CRig() {
    it_.reset();
    port_.SetStream(nullptr);
    drum_.reset();
    Efra::MIDI::Driver::UseDriver(nullptr);
  }

  void Start() { EXPECT_TRUE(it_->StartTransfer(*header_)); }
  bool WaitFinished() {
    return PumpUntil([&] { return !owner.finished.empty(); }, std::chrono::seconds(100));
  }
  bool WaitState(int32_t state) {
    return PumpUntil([&] { return it_->GetState() == state; });
  }
  // Until the drum has seen that many requests of that name.
  bool WaitRequests(const std::string& name, size_t count) {
    return PumpUntil([&] { return Drum().Conversation().Count(name) >= count; });
  }

  CITProtocol& It() { return *it_; }
  CPort& Port() { return port_; }
  Drovik::Sim::CSimInstrument& Drum() { return drum_->Instrument(); }
  const uint8_t* Section(uint32_t type) const { return header_->GetSectionData(type); }

  // What the host asked the drum, in order: "name fields".
  std::vector<std::string> Requests() {
    std::vector<std::string> requests;
    for (const auto& entry : Drum().Conversation().Entries()) {
      if (!entry.fromHost) continue;
      requests.push_back(entry.fields.empty() ? entry.message : entry.message + " " + entry.fields);
    }
    return requests;
  }
  // The image-transfer requests alone.
  std::vector<std::string> TransferRequests() {
    std::vector<std::string> requests;
    for (const std::string& request : Requests()) {
      if (request.rfind("UI ", 0) != 0) requests.push_back(request);
    }
    return requests;
  }

  // First: everything after it runs on it, and goes before it.
  Drovik::Clock::CVirtualClock clock;

 private:
  const Drovik::Clock::CUseClock useClock_{clock};

 public:
  CProgressRecorder progress{CProgressRecorder::kProgressAndMessages};
  COwnerLog owner;

 private:
  const CBinResource builtIn_;
  std::vector<uint8_t> image_;
  std::unique_ptr<CImageHeader> header_;
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_;
  std::unique_ptr<Drovik::Sim::CVirtualDrum> drum_;
  CPort port_;
  uint8_t storage_[kSendSize] = {};
  std::unique_ptr<CITProtocol> it_;
};

CSimSettings Settings(uint32_t eraseBlockSize = 0x1000,
                      std::vector<DisplayItemSetting> items = {kTextItem}) {
  CSimSettings settings;
  settings.eraseBlockSize = eraseBlockSize;
  settings.displayItems = std::move(items);
  return settings;
}

std::string Erase(uint32_t memory, uint32_t index, uint32_t block) {
  return "CReqErase memory=" + std::to_string(memory) + " index=" + std::to_string(index) +
         " block=" + std::to_string(block);
}
std::string Begin(uint32_t memory, uint32_t index, uint32_t address, uint32_t size) {
  return "CReqXfrBegin memory=" + std::to_string(memory) + " index=" + std::to_string(index) +
         " address=" + std::to_string(address) + " size=" + std::to_string(size);
}
std::string Data(uint32_t length) {
  return "CReqXfrData length=" + std::to_string(length);
}
std::string End(uint32_t sum) {
  return "CReqXfrEnd checksum=" + std::to_string(sum);
}
const std::string kProgress = "UI CReqProgress row=1 percent=";
const std::string kErasingText = "UI CReqText text=Erasing...      ";
const std::string kReceivingText = "UI CReqText text=Receiving...    ";

// The percent of every display progress value, in order; the requests keep
// "percent=*" in their place.
std::vector<int> TakePercents(std::vector<std::string>& requests) {
  std::vector<int> percents;
  for (std::string& request : requests) {
    if (request.rfind(kProgress, 0) != 0) continue;
    percents.push_back(std::stoi(request.substr(kProgress.size())));
    request = kProgress + "*";
  }
  return percents;
}

// Sends a section's data blocks of 99 bytes, with a display progress value
// before each when the display is used.
void AddBlocks(std::vector<std::string>& expected, uint32_t size, bool display) {
  for (uint32_t sent = 0; sent < size; sent += 99) {
    if (display) expected.push_back(kProgress + "*");
    expected.push_back(Data(std::min<uint32_t>(99, size - sent)));
  }
  if (display) expected.push_back(kProgress + "*");
}

// ---------------------------------------------------------------------------
// The built-in image

struct DisplayCase {
  const char* name;
  bool display;
  std::vector<DisplayItemSetting> items;
  bool texts;
};
void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.name;
}

class BuiltInTransfer : public testing::TestWithParam<DisplayCase> {};

TEST_P(BuiltInTransfer, FlashHoldsTheImageAndTheWireFollowsTheSequence) {
  const DisplayCase& c = GetParam();
  CRig rig(Settings(0x1000, c.items), c.display);
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.It().GetState() << " " << rig.progress.LastMessage();
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  const Drovik::Sim::CSimSummary summary = rig.Drum().Summary();
  EXPECT_TRUE(summary.holdsImage);
  EXPECT_EQ(summary.bytesFlashed, 652250u);
  EXPECT_EQ(rig.It().GetState(), CITProtocol::kAwaitXfrEnd);

  // 652,248 bytes from 0x8000 in blocks of 0x1000: blocks 8 to 167.
  const uint32_t osSum = ByteSum(rig.Section(0), 652248);
  const uint32_t dataSum = ByteSum(rig.Section(2), 2);
  std::vector<std::string> expected;
  const bool texts = c.display && c.texts;
  if (c.display) expected = {"UI CQryInfo", "UI CReqBegin"};
  expected.push_back("CQryInfo");
  if (texts) expected.push_back(kErasingText);
  if (c.display) expected.push_back(kProgress + "*");
  for (uint32_t block = 8; block < 168; ++block) {
    if (c.display && block > 8) expected.push_back(kProgress + "*");
    expected.push_back(Erase(0, 0, block));
  }
  if (texts) expected.push_back(kReceivingText);
  expected.push_back(Begin(0, 0, 0x8000, 652248));
  AddBlocks(expected, 652248, c.display);
  expected.push_back(End(osSum));
  expected.push_back(Begin(2, 0, 0x01F00024, 2));
  AddBlocks(expected, 2, c.display);
  expected.push_back(End(dataSum));
  if (c.display) expected.push_back("UI CReqEnd");

  std::vector<std::string> requests = rig.Requests();
  const std::vector<int> percents = TakePercents(requests);
  ASSERT_EQ(requests.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(requests[i], expected[i]) << "request " << i;
  }
  // The last OS block holds the rest.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), Data(99)), 6588);
  EXPECT_EQ(std::count(requests.begin(), requests.end(), Data(36)), 1);

  if (c.display) {
    // 0 before erasing, 159 erase values within 0 to 29, then 30 to 100 for
    // each section.
    ASSERT_EQ(percents.size(), 1u + 159 + 6590 + 2);
    EXPECT_EQ(percents[0], 0);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.begin() + 160));
    EXPECT_EQ(percents[159], 29);  // 159 of 160 blocks
    EXPECT_EQ(percents[160], 30);
    EXPECT_TRUE(std::is_sorted(percents.begin() + 160, percents.begin() + 6750));
    EXPECT_EQ(percents[6749], 100);
    EXPECT_EQ(std::vector<int>(percents.end() - 2, percents.end()), (std::vector<int>{30, 100}));
  }

  // The window: the same with and without the drum's display.
  EXPECT_EQ(
      rig.progress.Messages(),
      (std::vector<std::string>{"Freeing space...", "Sending update...", "Sending update..."}));
  const std::vector<int> bar = rig.progress.Progress();
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar.front(), 0);
  EXPECT_EQ(bar.back(), 100);
  const int beforeFirstSend = rig.progress.ProgressBefore("Sending update...");
  // The data section is sent after the second "Sending update...".
  const int atDataSection = rig.progress.ProgressAfter("Sending update...", 1);
  EXPECT_EQ(beforeFirstSend, 11);
  EXPECT_EQ(atDataSection, 99);
}

INSTANTIATE_TEST_SUITE_P(
    Display, BuiltInTransfer,
    testing::Values(DisplayCase{"WithoutDisplay", false, {kTextItem}, false},
                    DisplayCase{"WithTextItem", true, {kTextItem}, true},
                    DisplayCase{"WithoutTextItem", true, {kBarOnlyItem}, false}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Images of our own

struct EraseCase {
  const char* name;
  uint32_t blockSize;
  uint32_t address;
  uint32_t size;
  std::vector<uint32_t> blocks;
};
void PrintTo(const EraseCase& c, std::ostream* os) {
  *os << c.name;
}

class EraseBlocks : public testing::TestWithParam<EraseCase> {};

TEST_P(EraseBlocks, EveryTouchedBlockIsErasedAndTheFlashTakesEveryByte) {
  const EraseCase& c = GetParam();
  CRig rig(Settings(c.blockSize), false, MakeImage({{0, c.address, c.size}}));
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  std::vector<std::string> erases;
  for (const std::string& request : rig.TransferRequests()) {
    if (request.rfind("CReqErase", 0) == 0) erases.push_back(request);
  }
  std::vector<std::string> expected;
  for (uint32_t block : c.blocks) expected.push_back(Erase(0, 0, block));
  EXPECT_EQ(erases, expected);
  const Drovik::Sim::CSimSummary summary = rig.Drum().Summary();
  EXPECT_TRUE(summary.holdsImage);
  EXPECT_EQ(summary.bytesFlashed, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, EraseBlocks,
    testing::Values(
        // 0x8000 lies in block 2 of 0x3000 bytes; 0x8000 + 0x7000 ends in block 4.
        EraseCase{"AddressInsideBlock2", 0x3000, 0x8000, 0x7000, {2, 3, 4}},
        // Starts half-way into block 8 and ends half-way into block 11.
        EraseCase{"UnalignedAddress", 0x1000, 0x8800, 0x3000, {8, 9, 10, 11}},
        EraseCase{"ExactlyOneBlock", 0x1000, 0x9000, 0x1000, {9}},
        EraseCase{"OneByteIntoTheNextBlock", 0x400, 0x8000, 0x401, {32, 33}}),
    [](const testing::TestParamInfo<EraseCase>& info) { return info.param.name; });

// Four sections of every kind, one of them empty, with the drum's display:
// only the first section gets "Erasing..." and the bar at 0; every erased
// section is followed by "Receiving..."; every erase request names its own
// section's memory and index; each section's bar runs from 30 to 100.
TEST(CustomImage, EverySectionInOrderWithTheDisplay) {
  CRig rig(Settings(0x1000), true,
           MakeImage({{0, 0x8000, 500}, {2, 0x01F00024, 2}, {1, 0x20000, 300}, {3, 0x30000, 0}}));
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  EXPECT_TRUE(rig.Drum().Summary().holdsImage);

  std::vector<std::string> expected = {"UI CQryInfo",  "UI CReqBegin",          "CQryInfo",
                                       kErasingText,   kProgress + "*",         Erase(0, 0, 8),
                                       kReceivingText, Begin(0, 0, 0x8000, 500)};
  AddBlocks(expected, 500, true);
  expected.push_back(End(ByteSum(rig.Section(0), 500)));
  expected.push_back(Begin(2, 0, 0x01F00024, 2));
  AddBlocks(expected, 2, true);
  expected.push_back(End(ByteSum(rig.Section(2), 2)));
  expected.insert(expected.end(), {Erase(0, 1, 32), kReceivingText, Begin(0, 1, 0x20000, 300)});
  AddBlocks(expected, 300, true);
  expected.push_back(End(ByteSum(rig.Section(1), 300)));
  expected.insert(expected.end(), {Erase(0, 2, 48), kReceivingText, Begin(0, 2, 0x30000, 0)});
  AddBlocks(expected, 0, true);
  expected.insert(expected.end(), {End(0), "UI CReqEnd"});

  std::vector<std::string> requests = rig.Requests();
  const std::vector<int> percents = TakePercents(requests);
  EXPECT_EQ(requests, expected);
  // 0 before erasing; OS 30 .. 100 over 6 blocks; data 30, 100; TP 30 .. 100
  // over 4 blocks; the empty section has nothing left to send: 100.
  ASSERT_EQ(percents.size(), 1u + 7 + 2 + 5 + 1);
  EXPECT_EQ(percents[0], 0);
  EXPECT_EQ(percents[1], 30);
  EXPECT_TRUE(std::is_sorted(percents.begin() + 1, percents.begin() + 8));
  EXPECT_EQ(percents[7], 100);
  EXPECT_EQ(percents[8], 30);
  EXPECT_EQ(percents[9], 100);
  EXPECT_EQ(percents[10], 30);
  EXPECT_TRUE(std::is_sorted(percents.begin() + 10, percents.begin() + 15));
  EXPECT_EQ(percents[14], 100);
  EXPECT_EQ(percents[15], 100);

  EXPECT_EQ(rig.progress.Messages(),
            (std::vector<std::string>{"Freeing space...", "Sending update...", "Sending update...",
                                      "Freeing space...", "Sending update...", "Freeing space...",
                                      "Sending update..."}));
  const std::vector<int> bar = rig.progress.Progress();
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_GE(bar.back(), 99);
  EXPECT_LE(bar.back(), 100);
}

// A data section first is erased all the same, in data memory, on every
// request; its erasing has its own share of the bar, as a code section's has
// (0x200 / 8 of 913 weight units), so every phase starts where it should.
TEST(CustomImage, AFirstDataSectionIsErasedInDataMemory) {
  CRig rig(Settings(0x1000), false, MakeImage({{2, 0x01F00F00, 0x200}, {0, 0x8000, 300}}));
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  EXPECT_TRUE(rig.Drum().Summary().holdsImage);
  std::vector<std::string> expected = {"CQryInfo", Erase(2, 0, 0x1F00), Erase(2, 0, 0x1F01),
                                       Begin(2, 0, 0x01F00F00, 0x200)};
  AddBlocks(expected, 0x200, false);
  expected.push_back(End(ByteSum(rig.Section(2), 0x200)));
  expected.insert(expected.end(), {Erase(0, 0, 8), Begin(0, 0, 0x8000, 300)});
  AddBlocks(expected, 300, false);
  expected.push_back(End(ByteSum(rig.Section(0), 300)));
  EXPECT_EQ(rig.TransferRequests(), expected);
  EXPECT_EQ(rig.progress.ProgressAfterMessages(),
            (std::vector<std::pair<std::string, int>>{{"Freeing space...", 0},
                                                      {"Sending update...", 7},
                                                      {"Freeing space...", 63},
                                                      {"Sending update...", 67}}));
  EXPECT_EQ(rig.progress.Progress().back(), 100);
}

// A section without bytes is erased, opened and closed with the sum 0. Alone
// in its image it weighs nothing: the bar is left alone.
TEST(CustomImage, AnEmptySectionIsOpenedAndClosed) {
  CRig rig(Settings(0x1000), false, MakeImage({{0, 0x8000, 0}}));
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  EXPECT_EQ(rig.TransferRequests(),
            (std::vector<std::string>{"CQryInfo", Erase(0, 0, 8), Begin(0, 0, 0x8000, 0), End(0)}));
  EXPECT_TRUE(rig.progress.Progress().empty());
  EXPECT_EQ(rig.progress.Messages(),
            (std::vector<std::string>{"Freeing space...", "Sending update..."}));
}

// With no section the transfer is done once the drum has described its
// memory; the display is given back first.
TEST(CustomImage, AnImageWithoutSectionsIsDoneAfterTheMemoryDescription) {
  for (bool display : {false, true}) {
    CRig rig(Settings(0x1000), display, MakeImage({}));
    rig.Start();
    ASSERT_TRUE(rig.WaitFinished()) << display;
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.owner.finished, std::vector<bool>{true}) << display;
    const std::vector<std::string> expected =
        display ? std::vector<std::string>{"UI CQryInfo", "UI CReqBegin", "CQryInfo", "UI CReqEnd"}
                : std::vector<std::string>{"CQryInfo"};
    EXPECT_EQ(rig.Requests(), expected) << display;
    EXPECT_TRUE(rig.progress.calls.empty()) << display;
  }
}

// With 10 erase blocks the drum's bar shows 3, 6, ... 27 between the erase
// requests.
TEST(CustomImage, EraseProgressOnTheDisplay) {
  CRig rig(Settings(0x100), true, MakeImage({{0, 0x8000, 10 * 0x100}}));
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  std::vector<std::string> requests = rig.Requests();
  const auto begin = std::find(requests.begin(), requests.end(), kErasingText);
  const auto end = std::find(requests.begin(), requests.end(), kReceivingText);
  ASSERT_LT(begin, end);
  std::vector<std::string> erasing(begin + 1, end);
  const std::vector<int> percents = TakePercents(erasing);
  EXPECT_EQ(percents, (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27}));
  std::vector<std::string> expected;
  for (uint32_t block = 128; block < 138; ++block) {
    expected.insert(expected.end(), {kProgress + "*", Erase(0, 0, block)});
  }
  EXPECT_EQ(erasing, expected);
  // The window's bar: 0, then 10 % steps of the erasing phase's ninth.
  const std::vector<int> bar = rig.progress.Progress();
  EXPECT_EQ(std::vector<int>(bar.begin(), bar.begin() + 11),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}));
}

// Exactly these bytes leave the host, whatever the message classes think.
TEST(CustomImage, FramesOnTheWire) {
  std::vector<uint8_t> image = MakeImage({{0, 0x8000, 3}});
  std::copy_n("abc", 3, image.end() - 3);
  CRig rig(Settings(0x2000), false, image);
  std::vector<std::vector<uint8_t>> sent;
  rig.Port().SetTrace([&](bool out, const uint8_t* data, size_t size) {
    if (out) sent.emplace_back(data, data + size);
  });
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(Hex(sent[0]), "F0 33 7F 1A 02 01 00 34 F7");
  EXPECT_EQ(Hex(sent[1]), "F0 33 7F 1A 02 01 08 00 00 00 00 00 00 00 00 00 00 20 3A F7");
  EXPECT_EQ(Hex(sent[3]), "F0 33 7F 1A 02 01 04 00 00 00 00 18 30 58 4C 30 0B F7");
  EXPECT_EQ(Hex(sent[4]), "F0 33 7F 1A 02 01 06 00 49 40 2B F7");
  EXPECT_EQ(rig.TransferRequests()[2], Begin(0, 0, 0x8000, 3));
}

// ---------------------------------------------------------------------------
// The block size follows the port

class CSizedPort : public CPort {
 public:
  CSizedPort(uint32_t maxMessage, uint32_t type) : maxMessage_(maxMessage), type_(type) {}
  uint32_t MaxMessageSize() const override { return maxMessage_; }
  uint32_t PortType() const override { return type_; }

 private:
  uint32_t maxMessage_;
  uint32_t type_;
};

TEST(BlockSize, FillsThePortsLargestFrame) {
  struct Case {
    uint32_t maxMessage;
    uint32_t type;
    uint32_t blockSize;
  };
  const Case cases[] = {
      {128, 1, 99},        // 114 coded bytes carry 99
      {1024, 1, 883},      // (1024 - 14) * 7 / 8
      {128, 0, 115},       // plain: 128 - (2 + 7 + 4)
      {200000, 1, 65536},  // limited
      {10, 1, 1},          // no room for data: a byte at a time
  };
  for (const Case& c : cases) {
    CSizedPort port(c.maxMessage, c.type);
    COwnerLog owner;
    CProgressRecorder progress(CProgressRecorder::kProgressAndMessages);
    uint8_t storage[kSendSize];
    CITProtocol it(&port, &owner, &progress, storage, kSendSize, false);
    EXPECT_EQ(it.GetBlockSize(), c.blockSize) << c.maxMessage << " " << c.type;
    EXPECT_EQ(it.GetState(), CITProtocol::kCreated);
  }
  CPort port;
  COwnerLog owner;
  CProgressRecorder progress(CProgressRecorder::kProgressAndMessages);
  uint8_t storage[kSendSize];
  EXPECT_EQ(CITProtocol(&port, &owner, &progress, storage, kSendSize, false).GetBlockSize(), 99u);
}

// ---------------------------------------------------------------------------
// Failures

const std::vector<Section> kSmallImage = {{0, 0x8000, 300}};  // 2 erase blocks of 0x100, 4 data

Drovik::Sim::NthRequest Lost(uint32_t type, uint32_t nth = 1) {
  return {{Haln::Port::kITProtocol, type}, nth};
}

struct TimeoutCase {
  const char* name;
  Drovik::Sim::NthRequest lost;
};
void PrintTo(const TimeoutCase& c, std::ostream* os) {
  *os << c.name;
}

class Timeout : public testing::TestWithParam<TimeoutCase> {};

TEST_P(Timeout, FailsWithTheTimeoutTextAndSendsNothingMore) {
  CSimSettings settings = Settings(0x100);
  settings.faults.noReply = {GetParam().lost};
  CRig rig(settings, false, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitState(CITProtocol::kFailed));
  EXPECT_EQ(rig.progress.LastMessage(), "ERROR: Timeout: No reply from drum. Please try again.");
  EXPECT_FALSE(rig.It().GetSections()->done);
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(rig.TransferRequests().back().rfind("(lost)", 0), 0u);
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{false});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Timeout,
    testing::Values(TimeoutCase{"QryInfo", Lost(Haln::Protocol::IT::kQryInfo)},
                    TimeoutCase{"SecondErase", Lost(Haln::Protocol::IT::kReqErase, 2)},
                    TimeoutCase{"XfrBegin", Lost(Haln::Protocol::IT::kReqXfrBegin)},
                    TimeoutCase{"ThirdXfrData", Lost(Haln::Protocol::IT::kReqXfrData, 3)},
                    TimeoutCase{"XfrEnd", Lost(Haln::Protocol::IT::kReqXfrEnd)}),
    [](const testing::TestParamInfo<TimeoutCase>& info) { return info.param.name; });

struct StatusCase {
  const char* name;
  uint32_t ackType;
  uint32_t nth;
  const char* lastMessage;
  const char* lastRequest;
};
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedRequest : public testing::TestWithParam<StatusCase> {};

TEST_P(RefusedRequest, FailsAndSendsNothingMore) {
  const StatusCase& c = GetParam();
  CSimSettings settings = Settings(0x100);
  settings.faults.ackStatus = {{c.ackType, c.nth, 1}};
  CRig rig(settings, false, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitState(CITProtocol::kFailed));
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(rig.progress.LastMessage(), c.lastMessage);
  EXPECT_EQ(rig.TransferRequests().back().rfind(c.lastRequest, 0), 0u)
      << rig.TransferRequests().back();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{false});
  EXPECT_FALSE(rig.It().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Acks, RefusedRequest,
    testing::Values(StatusCase{"XfrBegin", Haln::Protocol::IT::kAckXfrBegin, 1,
                               "ERROR: Unable to initiate data transfer.", "CReqXfrBegin"},
                    StatusCase{"SecondErase", Haln::Protocol::IT::kAckErase, 2,
                               "ERROR: The drum could not erase its flash (status 1).",
                               "CReqErase memory=0 index=0 block=129"},
                    StatusCase{"SecondXfrData", Haln::Protocol::IT::kAckXfrData, 2,
                               "ERROR: The drum could not write the update (status 1).",
                               "CReqXfrData"},
                    StatusCase{"XfrEnd", Haln::Protocol::IT::kAckXfrEnd, 1,
                               "ERROR: The drum did not accept the update (status 1).",
                               "CReqXfrEnd"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST(Failure, AnEraseBlockSizeOf0IsRefused) {
  CRig rig(Settings(0), false, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitState(CITProtocol::kFailed));
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(rig.progress.Messages(),
            std::vector<std::string>{"ERROR: The drum reported an erase block size of 0."});
  EXPECT_EQ(rig.TransferRequests(), std::vector<std::string>{"CQryInfo"});
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{false});
}

std::vector<uint8_t> ItFrame(uint8_t type, const char* payload) {
  return MakeFrame(Haln::Port::kITProtocol, Haln::Port::kITVersion, type, Bytes(payload));
}

const char* const kAckOk = "00 00 00";
// One memory of 4096-byte erase blocks.
const char* const kInfo4096 =
    "00 00 20 00 00 00 00 00 00 01 00 00 00 00 00 02 00 00 00 00 00 00 00 00";

TEST(Failure, AMemoryDescriptionWithoutEntriesIsReported) {
  CSimSettings settings = Settings(0x100);
  settings.faults.noReply = {Lost(Haln::Protocol::IT::kQryInfo)};
  CRig rig(settings, false, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitState(CITProtocol::kAwaitInfo));
  ReceiveExact(rig.Port(), ItFrame(Haln::Protocol::IT::kRpyInfo, "00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(rig.It().GetState(), CITProtocol::kFailed);
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(rig.progress.Messages(),
            std::vector<std::string>{"ERROR: The drum described no flash memory."});
  EXPECT_EQ(rig.Drum().Conversation().Count("CReqErase"), 0u);
}

// A reply the driver does not wait for fails it with the reply's name and the
// state it was in; from then on every reply is unexpected in state 2, and
// nothing more is sent. The owner hears of the failure once.
struct UnexpectedCase {
  const char* name;
  uint32_t lostType;  // the drum does not answer this request: the driver waits
  int32_t waiting;
  uint8_t replyType;
  const char* payload;
  const char* text;
};
void PrintTo(const UnexpectedCase& c, std::ostream* os) {
  *os << c.name;
}

class UnexpectedReply : public testing::TestWithParam<UnexpectedCase> {};

TEST_P(UnexpectedReply, NamesTheReplyAndTheState) {
  using namespace Haln::Protocol::IT;
  const UnexpectedCase& c = GetParam();
  CSimSettings settings = Settings(0x100);
  settings.faults.noReply = {Lost(c.lostType)};
  CRig rig(settings, false, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitState(c.waiting));
  ASSERT_TRUE(rig.WaitRequests("(lost)", 1));
  const size_t requests = rig.TransferRequests().size();
  ReceiveExact(rig.Port(), ItFrame(c.replyType, c.payload));
  EXPECT_EQ(rig.It().GetState(), CITProtocol::kFailed);
  EXPECT_EQ(rig.progress.LastMessage(), c.text);
  ReceiveExact(rig.Port(), ItFrame(kAckXfrData, kAckOk));
  EXPECT_EQ(rig.progress.LastMessage(), "Unexpected CAckXfrData message. State seems broken (2).");
  ReceiveExact(rig.Port(), ItFrame(kRpyInfo, kInfo4096));
  EXPECT_EQ(rig.progress.LastMessage(), "Unexpected CRpyInfo message. State seems broken (2).");
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(rig.TransferRequests().size(), requests);
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{false});
  EXPECT_FALSE(rig.It().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    States, UnexpectedReply,
    testing::Values(
        UnexpectedCase{"AckEraseAwaitingInfo", Haln::Protocol::IT::kQryInfo,
                       CITProtocol::kAwaitInfo, Haln::Protocol::IT::kAckErase, kAckOk,
                       "Unexpected CAckErase message. State seems broken (9)."},
        UnexpectedCase{"RpyInfoAwaitingErase", Haln::Protocol::IT::kReqErase,
                       CITProtocol::kAwaitErase, Haln::Protocol::IT::kRpyInfo, kInfo4096,
                       "Unexpected CRpyInfo message. State seems broken (10)."},
        UnexpectedCase{"AckXfrEndAwaitingErase", Haln::Protocol::IT::kReqErase,
                       CITProtocol::kAwaitErase, Haln::Protocol::IT::kAckXfrEnd, kAckOk,
                       "Unexpected CAckXfrEnd message. State seems broken (10)."},
        // The first block follows CAckXfrBegin, never a CAckXfrData.
        UnexpectedCase{"AckXfrDataAwaitingXfrBegin", Haln::Protocol::IT::kReqXfrBegin,
                       CITProtocol::kAwaitXfrBegin, Haln::Protocol::IT::kAckXfrData, kAckOk,
                       "Unexpected CAckXfrData message. State seems broken (12)."},
        UnexpectedCase{"AckXfrBeginAwaitingXfrData", Haln::Protocol::IT::kReqXfrData,
                       CITProtocol::kAwaitXfrData, Haln::Protocol::IT::kAckXfrBegin, kAckOk,
                       "Unexpected CAckXfrBegin message. State seems broken (14)."},
        UnexpectedCase{"AckEraseAwaitingXfrEnd", Haln::Protocol::IT::kReqXfrEnd,
                       CITProtocol::kAwaitXfrEnd, Haln::Protocol::IT::kAckErase, kAckOk,
                       "Unexpected CAckErase message. State seems broken (15)."}),
    [](const testing::TestParamInfo<UnexpectedCase>& info) { return info.param.name; });

TEST(Failure, AnAcknowledgementAfterATimeoutFindsState2) {
  CSimSettings settings = Settings(0x100);
  settings.faults.noReply = {Lost(Haln::Protocol::IT::kReqXfrData)};
  CRig rig(settings, false, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitState(CITProtocol::kFailed));
  ReceiveExact(rig.Port(), ItFrame(Haln::Protocol::IT::kAckXfrData, kAckOk));
  EXPECT_EQ(rig.progress.Messages(),
            (std::vector<std::string>{"Freeing space...", "Sending update...",
                                      "ERROR: Timeout: No reply from drum. Please try again.",
                                      "Unexpected CAckXfrData message. State seems broken (2)."}));
  EXPECT_EQ(rig.It().GetState(), CITProtocol::kFailed);
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{false});
}

// Stopped by its owner from inside the call that reports its failure, the
// driver is inert: no reply reaches it or its display client, nothing more is
// sent, no time-out fires, and the owner hears nothing more.
TEST(Failure, StoppedByItsOwnerTheDriverIsInert) {
  using namespace Haln::Protocol::IT;
  CSimSettings settings = Settings(0x100);
  settings.faults.noReply = {Lost(kReqXfrData, 2)};
  CRig rig(settings, true, MakeImage(kSmallImage));
  rig.owner.stops = &rig.It();
  rig.Start();
  ASSERT_TRUE(rig.WaitRequests("(lost)", 1));
  ReceiveExact(rig.Port(), ItFrame(kAckXfrBegin, kAckOk));
  EXPECT_EQ(rig.It().GetState(), CITProtocol::kFailed);
  EXPECT_TRUE(rig.It().IsStopped());
  const auto messages = rig.progress.Messages();
  const size_t requests = rig.Requests().size();
  ReceiveExact(rig.Port(), ItFrame(kAckXfrData, kAckOk));
  ReceiveExact(rig.Port(), ItFrame(kRpyInfo, kInfo4096));
  ReceiveExact(rig.Port(), MakeFrame(Haln::Port::kUIProtocol, Haln::Port::kUIVersion, 5,
                                     Bytes("00 00 00 01 00")));
  // Longer than the transfer's time-out.
  PumpFor(std::chrono::milliseconds(2 * Drovik::Timings().transferTimeoutMs));
  EXPECT_EQ(rig.progress.Messages(), messages);
  EXPECT_EQ(messages.back(), "Unexpected CAckXfrBegin message. State seems broken (14).");
  EXPECT_EQ(rig.Requests().size(), requests);
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{false});
  EXPECT_FALSE(rig.It().IsRunning());
}

// Nothing the driver sends asks for a reset: its acknowledgement is no answer
// to the request outstanding, whose time-out keeps running.
TEST(Failure, AResetAcknowledgementChangesNothing) {
  CSimSettings settings = Settings(0x100);
  settings.faults.noReply = {Lost(Haln::Protocol::IT::kReqErase)};
  CRig rig(settings, false, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitState(CITProtocol::kAwaitErase));
  EXPECT_TRUE(rig.It().IsRunning());
  const size_t calls = rig.progress.calls.size();
  ReceiveExact(rig.Port(), ItFrame(Haln::Protocol::IT::kAckReset, kAckOk));
  EXPECT_TRUE(rig.It().IsRunning());
  EXPECT_EQ(rig.It().GetState(), CITProtocol::kAwaitErase);
  EXPECT_EQ(rig.progress.calls.size(), calls);
  // Still waiting for the erase acknowledgement, which goes on as usual.
  ReceiveExact(rig.Port(), ItFrame(Haln::Protocol::IT::kAckErase, kAckOk));
  ASSERT_TRUE(rig.WaitRequests("CReqErase", 1));
  const std::vector<std::string> requests = rig.TransferRequests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[2], Erase(0, 0, 129));
}

// Callbacks out of turn, and the port's error report.
TEST(Failure, CallbacksInTheWrongState) {
  struct Case {
    const char* name;
    std::function<void(CITProtocol&)> call;
    const char* text;
  };
  const Haln::Protocol::UI::DisplayItem item{0, 2, 16};
  const Case cases[] = {
      {"OnInfoRecevied", [&](CITProtocol& it) { it.OnInfoRecevied(false, 1, &item); },
       "Unexpected OnInfoRecevied. State seems broken (0)."},
      {"AfterUIBegin", [](CITProtocol& it) { it.AfterUIBegin(false); },
       "Unexpected AfterUIBegin. State seems broken (0)."},
      {"OnError", [](CITProtocol& it) { it.OnError(3); },
       "CITProtocol::OnError 3 (Buffer size error)"},
  };
  for (const Case& c : cases) {
    CPort port;
    COwnerLog owner;
    CProgressRecorder progress(CProgressRecorder::kProgressAndMessages);
    uint8_t storage[kSendSize];
    CITProtocol it(&port, &owner, &progress, storage, kSendSize, true);
    c.call(it);
    EXPECT_EQ(it.GetState(), CITProtocol::kFailed) << c.name;
    EXPECT_EQ(progress.Messages(), std::vector<std::string>{c.text}) << c.name;
    EXPECT_EQ(owner.finished, std::vector<bool>{false}) << c.name;
    // The failure was the owner's word: the display's end adds nothing.
    it.AfterUIEnd(false);
    EXPECT_EQ(owner.finished, std::vector<bool>{false}) << c.name;
  }
}

// ---------------------------------------------------------------------------
// A display that does not answer, or refuses

struct SilentCase {
  const char* name;
  bool Drovik::Sim::CSimFaults::*silent;
  const char* lastDisplayRequest;  // nothing goes to the display after it
};
void PrintTo(const SilentCase& c, std::ostream* os) {
  *os << c.name;
}

class SilentDisplay : public testing::TestWithParam<SilentCase> {};

// The display client gives up on its own time-out and tells the driver, which
// goes on without the display and, after an unanswered end, finishes as if
// it had answered.
TEST_P(SilentDisplay, TheTransferGoesOnWithoutTheDisplay) {
  const SilentCase& c = GetParam();
  CSimSettings settings = Settings(0x100);
  settings.faults.*c.silent = true;
  CRig rig(settings, true, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  EXPECT_TRUE(rig.Drum().Summary().holdsImage);
  // CQryInfo, 2 erases, begin, 4 data, end
  EXPECT_EQ(rig.TransferRequests().size(), 9u);
  const std::vector<std::string> requests = rig.Requests();
  const auto last = std::find_if(requests.rbegin(), requests.rend(),
                                 [](const std::string& r) { return r.rfind("UI ", 0) == 0; });
  ASSERT_NE(last, requests.rend());
  EXPECT_EQ(*last, c.lastDisplayRequest);
  EXPECT_EQ(rig.progress.Messages(),
            (std::vector<std::string>{"Freeing space...", "Sending update..."}));
  EXPECT_EQ(rig.progress.Progress().back(), 100);
  PumpFor(std::chrono::milliseconds(2 * Drovik::Timings().transferTimeoutMs));
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SilentDisplay,
    testing::Values(SilentCase{"Info", &Drovik::Sim::CSimFaults::displaySilentInfo, "UI CQryInfo"},
                    SilentCase{"Begin", &Drovik::Sim::CSimFaults::displaySilentBegin,
                               "UI CReqBegin"},
                    SilentCase{"End", &Drovik::Sim::CSimFaults::displaySilentEnd, "UI CReqEnd"}),
    [](const testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

// A display of more than eight items sends the first eight: it is opened and
// used like any other.
TEST(ManyItems, ADisplayOfTenItemsShowsTheTransfer) {
  std::vector<DisplayItemSetting> items(10, kBarOnlyItem);
  items[0] = kTextItem;
  CRig rig(Settings(0x100, items), true, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  EXPECT_TRUE(rig.It().HasDisplayText());
  const auto messages = rig.Drum().Conversation().Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "UI CReqBegin"), 1);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "UI CReqText"), 2);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "UI CReqEnd"), 1);
}

// A display that refuses its information query cannot be opened: the
// transfer goes on without it and ends without waiting for it.
TEST(DisplayRefused, TheTransferGoesOnWithoutTheDisplay) {
  CSimSettings settings = Settings(0x100);
  settings.faults.displaySilentInfo = true;
  CRig rig(settings, true, MakeImage(kSmallImage));
  rig.Start();
  ASSERT_TRUE(rig.WaitRequests("UI CQryInfo", 1));
  // result 1, no items
  ReceiveExact(rig.Port(), MakeFrame(Haln::Port::kUIProtocol, Haln::Port::kUIVersion, 5,
                                     Bytes("00 00 00 01 00")));
  ASSERT_TRUE(rig.WaitFinished()) << rig.progress.LastMessage();
  EXPECT_EQ(rig.owner.finished, std::vector<bool>{true});
  EXPECT_TRUE(rig.Drum().Summary().holdsImage);
  EXPECT_FALSE(rig.It().HasDisplayText());
  const std::vector<std::string> requests = rig.Requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const std::string& r) { return r.rfind("UI ", 0) == 0; }),
            1);
}

}  // namespace
