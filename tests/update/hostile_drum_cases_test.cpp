// Conversations with a hostile drum, replayed as the fuzzer runs them
// (fuzz/hostile_conversation.h): the whole update in process on a driven
// clock with the real time constants, the link acting on messages as the
// input bytes say. Every run must keep the fuzzer's checks, and end as the
// row says.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fuzz/hostile_conversation.h"

namespace Drovik::Fuzz {
namespace {

// Delivers the messages before the one numbered (0 is the first, either way;
// fuzz/make_conversation_seeds.py lists them), then takes the actions.
std::vector<uint8_t> At(size_t message, std::vector<uint8_t> actions, uint8_t setup = 0) {
  std::vector<uint8_t> input(1 + message, kDeliver);
  input[0] = setup;
  input.insert(input.end(), actions.begin(), actions.end());
  return input;
}

TEST(HostileDrum, EveryConversationKeepsTheChecksAndEndsAsExpected) {
  enum End { kVerified, kFailed };
  struct Case {
    const char* what;
    std::vector<uint8_t> input;
    End end;
    bool lied;  // verified on a version reply the link made up
  };
  const Case cases[] = {
      {"everything delivered", {}, kVerified, false},
      {"a drum in update mode without a display",
       {kStartsInUpdateMode | kNoDisplay},
       kVerified,
       false},
      {"ports gone a second at each restart, back renumbered, deaf a while",
       {kVanishesAtRestarts | kComesBackRenumbered | kDeafAfterRestarts},
       kVerified,
       false},
      {"a data acknowledgement 19.9 s late", At(28, {kDelay, 6}), kVerified, false},
      {"a data acknowledgement 20.1 s late", At(28, {kDelay, 7}), kFailed, false},
      {"a data acknowledgement lost", At(28, {kDrop}), kFailed, false},
      {"a data acknowledgement saying the write failed", At(28, {kChangeField, 0, 1}), kFailed,
       false},
      {"the mode after the reboot corrupted: asked again", At(10, {kCorrupt, 8, 4}), kVerified,
       false},
      {"the ports gone with an erase request", At(21, {kVanish, 1}), kFailed, false},
      {"the ports gone with the reboot request, back renumbered 8 s later", At(8, {kVanish, 0x83}),
       kFailed, false},
      // A stopped transfer driver that still heard this would write on.
      {"a held data acknowledgement arriving once the ports are back, after the failure",
       At(27, {kDuplicate, 0, kDelay, 5, kVanish, 2}), kFailed, false},
      {"the drum restarted into its OS while a data frame is on its way", At(30, {kRestartNormal}),
       kFailed, false},
      {"the drum restarted into update mode as it is told to start the new OS",
       At(51, {kRestartUpdate}), kFailed, false},
      {"the new OS's version changed on the way", At(53, {kChangeField, 2, 0x33}), kVerified, true},
  };
  for (const Case& c : cases) {
    const HostileOutcome outcome = RunHostileConversation(c.input.data(), c.input.size());
    EXPECT_EQ(outcome.broken, "") << c.what;
    EXPECT_EQ(outcome.verified, c.end == kVerified) << c.what;
    EXPECT_EQ(outcome.failed, c.end == kFailed) << c.what;
    EXPECT_EQ(outcome.lied, c.lied) << c.what;
  }
}

}  // namespace
}  // namespace Drovik::Fuzz
