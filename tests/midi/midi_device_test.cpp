// Device lookup, opening and the SysEx block.
#include <gtest/gtest.h>

#include "midi/driver/virtual_driver.h"
#include "midi/midi_device.h"
#include "midi/sysex.h"

namespace Efra::MIDI {
namespace {

// Fixture that installs a fresh virtual driver before each test and removes it afterwards, so
// every lookup and open in a test sees only the devices that test added.
class MidiDeviceTest : public testing::Test {
 protected:
  // Find and Open go through whichever driver was installed last, so this must run before any of
  // them.
  void SetUp() override { Driver::UseDriver(driver_); }
  // Clearing the driver keeps one test's devices out of the next test in the same process.
  void TearDown() override { Driver::UseDriver(nullptr); }

  // Devices get ids in the order AddDevice is called, from 0: in the lookup test "USB MIDI" is 0
  // and the two later twins are 1 and 2.
  std::shared_ptr<Driver::CVirtualDriver> driver_ = std::make_shared<Driver::CVirtualDriver>();
};

// With no devices, every name gives -1, the empty one included, and opening by name yields null
// rather than throwing.
TEST_F(MidiDeviceTest, WithoutDevicesNoNameIsFound) {
  for (const char* name : {"", "Vantor Drovik", "anything"}) {
    EXPECT_EQ(FindMIDIIn(name), -1) << name;
    EXPECT_EQ(FindMIDIOut(name), -1) << name;
  }
  EXPECT_EQ(OpenMIDIIn("Vantor Drovik", nullptr), nullptr);
  EXPECT_EQ(OpenMIDIOut("Vantor Drovik", nullptr), nullptr);
}

// Matching is by the whole name and is case-sensitive: a prefix, another case or a trailing blank
// all give -1. Of two devices with the same name, the one added first wins, so the twins at 1 and
// 2 give 1.
TEST_F(MidiDeviceTest, FindsTheWholeNameExactlyAndTheLowerIdOfTwins) {
  driver_->AddDevice("USB MIDI");
  driver_->AddDevice("Vantor Drovik");
  driver_->AddDevice("Vantor Drovik");
  const struct {
    const char* name;
    int id;
  } cases[] = {
      {"Vantor Drovik", 1}, {"vantor drovik", -1},  {"VANTOR DROVIK", -1},
      {"Vantor", -1},       {"Vantor Drovik ", -1}, {"USB MIDI", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindMIDIIn(c.name), c.id) << c.name;
    EXPECT_EQ(FindMIDIOut(c.name), c.id) << c.name;
  }
}

TEST_F(MidiDeviceTest, AFailingOpenGivesNull) {
  driver_->AddDevice("Vantor Drovik");
  auto in = OpenMIDIIn("Vantor Drovik", nullptr);
  auto out = OpenMIDIOut("Vantor Drovik", nullptr);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // A device already open refuses a second open.
  EXPECT_EQ(OpenMIDIIn("Vantor Drovik", nullptr), nullptr);
  EXPECT_EQ(OpenMIDIOut("Vantor Drovik", nullptr), nullptr);
  // Dropping the returned objects releases the device, which is what lets the opens below succeed
  // again.
  in.reset();
  out.reset();
  EXPECT_NE(OpenMIDIIn("Vantor Drovik", nullptr), nullptr);
  EXPECT_NE(OpenMIDIOut("Vantor Drovik", nullptr), nullptr);
}

// Constructing by id throws an XMMBase typed by the class. With only device 0 present, id 5 gives
// kBadDeviceId, and a second output on id 0 gives kAllocated.
TEST_F(MidiDeviceTest, TheConstructorThrowsTheErrorOfItsKind) {
  driver_->AddDevice("Vantor Drovik");
  try {
    CMIDIIn missing(5);
    FAIL() << "opened a device that does not exist";
  } catch (const XMMBase<CMIDIIn>& error) {
    EXPECT_EQ(error.GetCode(), Driver::kBadDeviceId);
  }
  // first has to stay alive across the try below, so that the second constructor finds the device
  // taken.
  CMIDIOut first(0);
  try {
    CMIDIOut second(0);
    FAIL() << "opened a device twice";
  } catch (const XMMBase<CMIDIOut>& error) {
    EXPECT_EQ(error.GetCode(), Driver::kAllocated);
  }
}

// GetText writes into text in both cases. It returns kOk for a known code, and for 9999 it returns
// something else while still leaving "Unknown error" in text.
TEST(MidiErrorText, KnownCodesHaveTextsAndUnknownOnesSayUnknownError) {
  std::string text;
  EXPECT_EQ(XMMBase<CMIDIIn>(Driver::kAllocated).GetText(text), Driver::kOk);
  EXPECT_EQ(text, "The MIDI device is already in use.");
  EXPECT_EQ(XMMBase<CMIDIOut>(Driver::kStillPlaying).GetText(text), Driver::kOk);
  EXPECT_EQ(text, "The MIDI output is still sending this buffer.");
  EXPECT_NE(XMMBase<CMIDIIn>(9999).GetText(text), Driver::kOk);
  EXPECT_EQ(text, "Unknown error");
  EXPECT_NE(XMMBase<CMIDIOut>(9999).GetText(text), Driver::kOk);
  EXPECT_EQ(text, "Unknown error");
}

// GetSize always reports the full length, but a message counts only when the first byte is F0 and
// the last is F7. F0 F7 with no body is kept, the reversed F7 01 F0 is not, and a lone F0 is not,
// since one byte cannot both open and close.
TEST(SysExBlock, KeepsOnlyMessagesFramedByF0AndF7) {
  const struct {
    std::vector<uint8_t> bytes;
    bool kept;
  } cases[] = {
      {{0xF0, 0x01, 0xF7}, true},  {{0xF0, 0xF7}, true}, {{0x01, 0x02, 0xF7}, false},
      {{0xF0, 0x01, 0x02}, false}, {{0xF0}, false},      {{0xF7, 0x01, 0xF0}, false},
  };
  for (const auto& c : cases) {
    CSysEx block(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(block.GetSize(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(block.GetCount(), c.kept ? 1 : 0);
    ASSERT_EQ(block.HasData(), c.kept);
    if (c.kept) {
      // A kept block points into the source vector, so that vector must outlive the block.
      EXPECT_EQ(block.GetData(), c.bytes.data()) << "a view of the source, not a copy";
      EXPECT_EQ(std::vector<uint8_t>(block.GetData(), block.GetData() + block.GetSize()), c.bytes);
    }
  }
  // A null pointer with a nonzero size gives no data.
  CSysEx none(nullptr, 3);
  EXPECT_FALSE(none.HasData());
}

}  // namespace
}  // namespace Efra::MIDI
