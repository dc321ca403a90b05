// How long the transfer takes at the MIDI system's period: the requests it
// waits for, two periods each, the minute past which the user hears of it,
// and the words.
#include "update/transfer_estimate.h"

#include <gtest/gtest.h>

#include <vector>

namespace Drovik {
namespace {

// The image of the drum's OS as the driver plans it: 6,600 blocks of 99
// bytes in two sections, 160 erase blocks.
UpdateFacts Planned(UpdatePhase phase) {
  UpdateFacts facts;
  facts.phase = phase;
  facts.sectionCount = 2;
  facts.bytesTotal = 6600 * 99;
  facts.blockSize = 99;
  facts.eraseTotal = 160;
  return facts;
}

TEST(TransferEstimate, CountsTheRequestsLeftAsTheFactsStand) {
  const struct {
    const char* name;
    UpdateFacts facts;
    uint64_t exchanges;
  } cases[] = {
      {"not planned", UpdateFacts{}, 0},
      // Every erase and data block, and a begin and an end for each section.
      {"first erase", Planned(UpdatePhase::kErasing), 160 + 6600 + 2 + 2},
      {"a short last block counts whole",
       [] {
         UpdateFacts facts = Planned(UpdatePhase::kErasing);
         facts.bytesTotal = 6600 * 99 + 1;
         return facts;
       }(),
       160 + 6601 + 2 + 2},
      // The second section is under way: its begin is behind it.
      {"second section sending",
       [] {
         UpdateFacts facts = Planned(UpdatePhase::kSending);
         facts.section = 1;
         facts.eraseDone = 160;
         facts.bytesDone = 6000 * 99;
         return facts;
       }(),
       600 + 1},
      {"all acknowledged",
       [] {
         UpdateFacts facts = Planned(UpdatePhase::kSending);
         facts.section = 2;
         facts.eraseDone = 160;
         facts.bytesDone = facts.bytesTotal;
         return facts;
       }(),
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(ExchangesLeft(c.facts), c.exchanges) << c.name;
}

// Two periods an exchange; a minute is not yet long, a little more is.
TEST(TransferEstimate, TakesTwoPeriodsAnExchangeAndIsLongPastAMinute) {
  const struct {
    uint64_t exchanges;
    uint32_t frames, rate;
    double seconds, shortSeconds;
    bool isLong;
  } cases[] = {
      {6600, 1024, 48000, 281.6, 17.6, true},   {6600, 64, 48000, 17.6, 17.6, false},
      {6600, 256, 44100, 76.626, 19.156, true}, {1406, 1024, 48000, 59.989, 3.749, false},
      {1407, 1024, 48000, 60.032, 3.752, true}, {0, 1024, 48000, 0, 0, false},
  };
  for (const auto& c : cases) {
    const TransferEstimate estimate = EstimateTransfer(c.exchanges, {c.frames, c.rate});
    EXPECT_NEAR(estimate.seconds, c.seconds, 0.001) << c.exchanges << " at " << c.frames;
    EXPECT_NEAR(estimate.shortSeconds, c.shortSeconds, 0.001) << c.exchanges << " at " << c.frames;
    EXPECT_EQ(estimate.Long(), c.isLong) << c.exchanges << " at " << c.frames;
    EXPECT_EQ(estimate.exchanges, c.exchanges);
    EXPECT_EQ(estimate.period, (MidiPeriod{c.frames, c.rate}));
  }
}

TEST(TransferEstimate, SaysADurationInWholeSecondsMinutesOrHours) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {-1, "0 s"},
      {0, "0 s"},
      {17.6, "18 s"},
      {59.4, "59 s"},
      {59.5, "1 min 0 s"},
      {281.6, "4 min 42 s"},
      {3599.4, "59 min 59 s"},
      {3600, "1 h 0 min"},
      {3750, "1 h 3 min"},
      {7199, "2 h 0 min"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

// The advice only where a shorter period is there to take.
TEST(TransferEstimate, SaysHowLongAndHowToShortenIt) {
  EXPECT_EQ(EstimateText(EstimateTransfer(6600, {1024, 48000})),
            "Sending the OS will take about 4 min 42 s at the MIDI system's period of 1024 "
            "frames at 48000 Hz. A period of 64 frames takes about 18 s: with a JACK server, "
            "jack_bufsize 64 sets it at once, even now; with PipeWire, pw-metadata -n settings 0 "
            "clock.force-quantum 64 does, for every program until set back to 0.");
  EXPECT_EQ(EstimateText(EstimateTransfer(30000, {64, 48000})),
            "Sending the OS will take about 1 min 20 s at the MIDI system's period of 64 frames "
            "at 48000 Hz.");
}

// Once an update, as its first erase begins: a section's erase after another
// section's send is the same transfer; an update tried again is a new one.
TEST(TransferEstimator, EstimatesOnceAsEachTransferBegins) {
  int asked = 0;
  CTransferEstimator estimator;
  estimator.SetPeriodSource([&]() -> std::optional<MidiPeriod> {
    ++asked;
    return MidiPeriod{1024, 48000};
  });
  const UpdatePhase phases[] = {
      UpdatePhase::kConnecting, UpdatePhase::kRebooting,  UpdatePhase::kErasing,
      UpdatePhase::kSending,    UpdatePhase::kErasing,    UpdatePhase::kSending,
      UpdatePhase::kFailed,     UpdatePhase::kConnecting, UpdatePhase::kRebooting,
      UpdatePhase::kErasing,    UpdatePhase::kSending,    UpdatePhase::kRestarting,
      UpdatePhase::kVerifying,  UpdatePhase::kDone,
  };
  std::vector<int> estimated;
  for (int i = 0; i < static_cast<int>(std::size(phases)); ++i) {
    const UpdateFacts facts = Planned(phases[i]);
    // Facts other than a phase never begin a transfer.
    EXPECT_FALSE(estimator.Fact(UpdateFact::kSection, facts));
    if (const auto estimate = estimator.Fact(UpdateFact::kPhase, facts)) {
      estimated.push_back(i);
      EXPECT_EQ(estimate->exchanges, ExchangesLeft(facts));
      EXPECT_NEAR(estimate->seconds, 6764 * 2 * 1024 / 48000.0, 1e-9);
    }
  }
  EXPECT_EQ(estimated, (std::vector<int>{2, 9}));
  EXPECT_EQ(asked, 2);
}

// No period (ALSA, the simulated drum), no source, or nothing planned: no
// estimate, and an unplanned transfer does not ask the MIDI system.
TEST(TransferEstimator, EstimatesNothingWithoutAPeriodOrAPlan) {
  int asked = 0;
  const struct {
    const char* name;
    bool source;
    std::optional<MidiPeriod> period;
    UpdateFacts facts;
    int asks;
  } cases[] = {
      {"no period", true, std::nullopt, Planned(UpdatePhase::kErasing), 1},
      {"no source", false, MidiPeriod{1024, 48000}, Planned(UpdatePhase::kErasing), 0},
      {"not planned", true, MidiPeriod{1024, 48000},
       [] {
         UpdateFacts facts;
         facts.phase = UpdatePhase::kErasing;
         return facts;
       }(),
       0},
  };
  for (const auto& c : cases) {
    asked = 0;
    CTransferEstimator estimator;
    if (c.source) {
      estimator.SetPeriodSource([&] {
        ++asked;
        return c.period;
      });
    }
    EXPECT_FALSE(estimator.Fact(UpdateFact::kPhase, c.facts)) << c.name;
    EXPECT_EQ(asked, c.asks) << c.name;
  }
}

}  // namespace
}  // namespace Drovik
